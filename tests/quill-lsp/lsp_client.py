#!/usr/bin/env python3
"""A scripted language client for quill-lsp: starts the server over pipes,
speaks the protocol to it and checks every answer.

    lsp_client.py BIN_DIR ENCANTER_FIXTURE SCRATCH

BIN_DIR holds quill-lsp, encanter and adbtool; the fixture is a text export
made into the test database in SCRATCH. Exit status 0 when every check holds.
"""

import json
import os
import select
import shutil
import subprocess
import sys
import time

BIN, FIXTURE, SCRATCH = sys.argv[1:4]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED:", what, flush=True)


class Server:
    def __init__(self, *args, env=None, program=None):
        self.process = subprocess.Popen([program or os.path.join(BIN, "quill-lsp"), *args], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
        self.buffer = b""
        self.next_id = 1

    def send_raw(self, data):
        self.process.stdin.write(data)
        self.process.stdin.flush()

    def send(self, message):
        body = json.dumps(message).encode()
        self.send_raw(b"Content-Length: %d\r\n\r\n" % len(body) + body)

    def read(self, timeout=10):
        deadline = time.time() + timeout
        while True:
            head, sep, rest = self.buffer.partition(b"\r\n\r\n")
            if sep:
                length = int(head.split(b":")[1])
                if len(rest) >= length:
                    self.buffer = rest[length:]
                    return json.loads(rest[:length])
            left = deadline - time.time()
            if left <= 0:
                raise TimeoutError("no answer from quill-lsp")
            ready, _, _ = select.select([self.process.stdout], [], [], left)
            if ready:
                chunk = os.read(self.process.stdout.fileno(), 65536)
                if not chunk:
                    raise EOFError("quill-lsp closed its output")
                self.buffer += chunk

    def silent(self, wait=0.3):
        """True when nothing comes within `wait` seconds."""
        ready, _, _ = select.select([self.process.stdout], [], [], wait)
        return not ready and not self.buffer

    def request(self, method, params=None):
        rid = self.next_id
        self.next_id += 1
        message = {"jsonrpc": "2.0", "id": rid, "method": method}
        if params is not None:
            message["params"] = params
        self.send(message)
        answer = self.read()
        check(answer.get("id") == rid, f"{method}: the answer carries the request's id ({answer})")
        return answer

    def notify(self, method, params):
        self.send({"jsonrpc": "2.0", "method": method, "params": params})

    def initialize(self, snippets=True):
        return self.request("initialize", {"processId": None, "rootUri": None, "capabilities": {
            "textDocument": {"completion": {"completionItem": {"snippetSupport": snippets}},
                             "hover": {"contentFormat": ["markdown", "plaintext"]}}}})

    def finish(self):
        answer = self.request("shutdown")
        check("result" in answer and answer["result"] is None, "shutdown answers null")
        self.notify("exit", {})
        status = self.process.wait(timeout=10)
        check(status == 0, f"exit after shutdown ends with 0 (got {status})")
        return status


def position(text, marker):
    """The line and UTF-16 character of the marker's place; the marker is taken out."""
    at = text.index(marker)
    before = text[:at]
    line = before.count("\n")
    column = before[before.rfind("\n") + 1:]
    return text.replace(marker, "", 1), {"line": line, "character": len(column.encode("utf-16-le")) // 2}


def at(uri, pos):
    return {"textDocument": {"uri": uri}, "position": pos}


os.makedirs(SCRATCH, exist_ok=True)
db = os.path.join(SCRATCH, "libc.adb")
shutil.copy(FIXTURE, os.path.join(SCRATCH, "libc.txt"))
if os.path.exists(db):
    os.remove(db)
subprocess.run([os.path.join(BIN, "encanter"), db], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

# --- the requests of an editing session ---
server = Server("--db", db)
init = server.initialize()
caps = init["result"]["capabilities"]
check(caps["textDocumentSync"]["change"] == 2, "incremental changes are asked for")
check("(" in caps["signatureHelpProvider"]["triggerCharacters"] and "," in caps["signatureHelpProvider"]["triggerCharacters"],
      "signature help is triggered on ( and ,")
check(caps.get("hoverProvider") is True and caps.get("codeActionProvider") is True, "hover and code actions offered")
server.notify("initialized", {})

uri = "file:///tmp/quill-lsp-test.c"
source = "/* a file */\n#include <stdio.h>\n\nint main(void) {\n    int fd = op|\n}\n"
text, pos = position(source, "|")
server.notify("textDocument/didOpen", {"textDocument": {"uri": uri, "languageId": "c", "version": 1, "text": text}})

answer = server.request("textDocument/completion", at(uri, pos))
items = answer["result"]["items"]
labels = [i["label"] for i in items]
check(labels[:2] == ["open", "openat"], f"completion by prefix gives open, openat first ({labels})")
item = items[0]
check(item["detail"] == "int open(const char *pathname, int flags, mode_t mode)", f"the signature as detail ({item['detail']})")
check(item["labelDetails"] == {"detail": "(const char *pathname, int flags, mode_t mode)", "description": "int"},
      f"the parameters and the return type beside the name ({item['labelDetails']})")
check(item["insertTextFormat"] == 2 and item["textEdit"]["newText"] == "open(${1:pathname}, ${2:flags}, ${3:mode})$0",
      f"a snippet with one placeholder per parameter ({item['textEdit']})")
check(item["textEdit"]["range"] == {"start": {"line": 4, "character": 13}, "end": {"line": 4, "character": 15}},
      f"the typed word is replaced ({item['textEdit']['range']})")
check("Opens a file" in item["documentation"]["value"], "the description documents the item")
edits = item.get("additionalTextEdits", [])
check(len(edits) == 1 and edits[0]["newText"] == "#include <fcntl.h>\n#include <sys/stat.h>\n"
      and edits[0]["range"]["start"] == {"line": 2, "character": 0},
      f"accepting open adds its includes after the include block ({edits})")

# Fuzzy: the letters in order.
server.notify("textDocument/didChange", {"textDocument": {"uri": uri, "version": 2}, "contentChanges": [
    {"range": {"start": {"line": 4, "character": 13}, "end": {"line": 4, "character": 15}}, "text": "cfm"}]})
answer = server.request("textDocument/completion", at(uri, {"line": 4, "character": 16}))
labels = [i["label"] for i in answer["result"]["items"]]
check(labels == ["CreateFileMapping"], f"fuzzy completion finds CreateFileMapping from cfm ({labels})")

# At open's second argument: its offered values first, then names.
server.notify("textDocument/didChange", {"textDocument": {"uri": uri, "version": 3}, "contentChanges": [
    {"range": {"start": {"line": 4, "character": 13}, "end": {"line": 4, "character": 16}},
     "text": 'open("a, b", O_'}]})
line4 = '    int fd = open("a, b", O_'
answer = server.request("textDocument/completion", at(uri, {"line": 4, "character": len(line4)}))
items = answer["result"]["items"]
labels = [i["label"] for i in items]
check(labels[:5] == ["O_RDONLY", "O_WRONLY", "O_RDWR", "O_CREAT", "O_TRUNC"],
      f"the flags parameter's values come first, in the record's order ({labels})")
check(items[0].get("documentation", {}).get("value") == "read only", "a value's text documents it")
check(len(items) == 5, f"no name begins with O_, and none is offered by its letters beside the values ({labels})")

answer = server.request("textDocument/signatureHelp", at(uri, {"line": 4, "character": len(line4)}))
sig = answer["result"]["signatures"][0]
check(sig["label"] == "int open(const char *pathname, int flags, mode_t mode)", f"signature label ({sig['label']})")
check(answer["result"]["activeParameter"] == 1, "a comma inside a string does not count: the second parameter is active")
ranges = [p["label"] for p in sig["parameters"]]
check(ranges == [[9, 29], [31, 40], [42, 53]], f"each parameter as a label range ({ranges})")
check(sig["parameters"][1]["documentation"]["value"].startswith("how to open it"), "each parameter's own text")
check("Returns: the new file descriptor" in sig["documentation"]["value"], "the return text in the signature's documentation")

answer = server.request("textDocument/hover", at(uri, {"line": 4, "character": 15}))
value = answer["result"]["contents"]["value"]
for part in ("Opens a file", "**Returns** the new file descriptor", "**Fails when** -1 ==", "#include <fcntl.h>",
             "**Version** POSIX.1-2008", "**See also** close, read, creat"):
    check(part in value, f"hover holds {part!r} ({value!r})")

answer = server.request("textDocument/codeAction", {"textDocument": {"uri": uri}, "range": {
    "start": {"line": 4, "character": 15}, "end": {"line": 4, "character": 15}}, "context": {"diagnostics": []}})
actions = answer["result"]
check(len(actions) == 1 and actions[0]["edit"]["changes"][uri][0]["newText"].startswith("#include <fcntl.h>"),
      f"a code action on open adds its includes ({actions})")

# With the includes there, nothing is added twice.
server.notify("textDocument/didChange", {"textDocument": {"uri": uri, "version": 4}, "contentChanges": [
    {"text": "#include <fcntl.h>\n#include \"sys/stat.h\"\nint x = op"}]})
answer = server.request("textDocument/completion", at(uri, {"line": 2, "character": 10}))
check("additionalTextEdits" not in answer["result"]["items"][0], "includes the file has are not added again")
answer = server.request("textDocument/codeAction", {"textDocument": {"uri": uri}, "range": {
    "start": {"line": 2, "character": 9}, "end": {"line": 2, "character": 9}}})
check(answer["result"] == [], "no code action when the includes are there")

# Variadic: printf's later arguments are all its "...".
server.notify("textDocument/didChange", {"textDocument": {"uri": uri, "version": 5}, "contentChanges": [
    {"text": "void f(void) { printf(\"%d %d\", (a, b), c[1, 2], "}]})
answer = server.request("textDocument/signatureHelp", at(uri, {"line": 0, "character": 47}))
check(answer["result"]["activeParameter"] == 1, f"brackets hide their commas; ... takes the rest ({answer['result']})")
check(answer["result"]["signatures"][0]["label"] == "int printf(const char *format, ...)",
      f"a \"...\" parameter shows once ({answer['result']['signatures'][0]['label']})")

# UTF-16 positions: a character outside the BMP counts two units.
server.notify("textDocument/didChange", {"textDocument": {"uri": uri, "version": 6}, "contentChanges": [
    {"text": "/* \U0001F600 */ int y = close(fd);\n"}]})
answer = server.request("textDocument/hover", at(uri, {"line": 0, "character": 18}))
check(answer["result"] is not None and answer["result"]["range"]["start"] == {"line": 0, "character": 17},
      f"a position after an astral character is counted in UTF-16 ({answer.get('result')})")
server.notify("textDocument/didChange", {"textDocument": {"uri": uri, "version": 7}, "contentChanges": [
    {"range": {"start": {"line": 0, "character": 3}, "end": {"line": 0, "character": 5}}, "text": "x"}]})
answer = server.request("textDocument/hover", at(uri, {"line": 0, "character": 16}))
check(answer["result"] is not None and "Closes a file descriptor" in answer["result"]["contents"]["value"],
      "an incremental change over an astral character keeps the text whole")

# --- a database changed on disk is seen at the next request ---
record = b"[@Key]openpty\n[@Function]Opens a pseudoterminal.\n[@Includes]<pty.h>\n[@Arg]int@@0 or -1\n"
put = subprocess.run([os.path.join(BIN, "adbtool"), "put", db], input=record, stdout=subprocess.PIPE,
                     stderr=subprocess.PIPE, timeout=20)
check(put.returncode == 0, f"adbtool put is not kept waiting by the running server ({put.stderr!r})")
server.notify("textDocument/didChange", {"textDocument": {"uri": uri, "version": 8}, "contentChanges": [{"text": "openp"}]})
answer = server.request("textDocument/completion", at(uri, {"line": 0, "character": 5}))
labels = [i["label"] for i in answer["result"]["items"]]
check(labels == ["openpty"], f"a record put while the server runs is found at once ({labels})")

# --- protocol errors ---
server.send_raw(b"Content-Length: 9\r\n\r\n{\"a\": [1,")
answer = server.read()
check(answer.get("error", {}).get("code") == -32700 and answer.get("id") is None, f"malformed JSON: ParseError ({answer})")
answer = server.request("no/such/method", {})
check(answer.get("error", {}).get("code") == -32601, f"an unknown method: MethodNotFound ({answer})")
server.notify("no/such/notification", {})
server.notify("textDocument/didChange", {"textDocument": {"uri": "file:///unknown.c"}, "contentChanges": "junk"})
check(server.silent(), "notifications, known or not, are never answered")
answer = server.request("textDocument/hover", {"textDocument": {}})
check(answer.get("error", {}).get("code") == -32602, f"a request without its parameters: InvalidParams ({answer})")
# A body over the bound (32 MiB) is skipped unread, a header without a length dropped.
big = (32 << 20) + 1
server.send_raw(b"Content-Length: %d\r\n\r\n" % big + b"[" * big)
server.send_raw(b"garbage\r\n\r\n")
answer = server.request("textDocument/hover", at(uri, {"line": 0, "character": 1}))
check("result" in answer, "after an oversized length and a bad header the next message is read")
# A request and its cancellation in one write: the request is not worked on.
body1 = json.dumps({"jsonrpc": "2.0", "id": 900, "method": "textDocument/completion", "params": at(uri, {"line": 0, "character": 5})}).encode()
body2 = json.dumps({"jsonrpc": "2.0", "method": "$/cancelRequest", "params": {"id": 900}}).encode()
server.send_raw(b"Content-Length: %d\r\n\r\n%s" % (len(body1), body1) + b"Content-Length: %d\r\n\r\n%s" % (len(body2), body2))
answer = server.read()
check(answer.get("id") == 900 and answer.get("error", {}).get("code") == -32800, f"a cancelled request: RequestCancelled ({answer})")
check(server.silent(), "the cancellation itself is not answered")
server.finish()

# --- before initialize, and exit without shutdown ---
server = Server("--db", db)
answer = server.request("textDocument/hover", at(uri, {"line": 0, "character": 0}))
check(answer.get("error", {}).get("code") == -32002, f"a request before initialize: ServerNotInitialized ({answer})")
server.notify("exit", {})
check(server.process.wait(timeout=10) == 1, "exit without shutdown ends with 1")

# --- without snippets, and the default databases ---
data = os.path.join(SCRATCH, "xdg-data")
os.makedirs(os.path.join(data, "quillery"), exist_ok=True)
shutil.copy(db, os.path.join(data, "quillery", "mine.adb"))
# A name no shipped database holds, so that only the folder's own database can offer it.
with open(os.path.join(SCRATCH, "probe.txt"), "w") as f:
    f.write("[@Key]quill_data_home_probe\n[@Arg]int@@\n[@EOF]\n")
subprocess.run([os.path.join(BIN, "encanter"), os.path.join(SCRATCH, "probe.adb")], check=True, stdout=subprocess.DEVNULL,
               stderr=subprocess.DEVNULL)
shutil.copy(os.path.join(SCRATCH, "probe.adb"), os.path.join(data, "quillery", "probe.adb"))
env = dict(os.environ, XDG_DATA_HOME=data, XDG_CONFIG_HOME=os.path.join(SCRATCH, "xdg-config"))
server = Server(env=env)
server.initialize(snippets=False)
server.notify("textDocument/didOpen", {"textDocument": {"uri": uri, "languageId": "c", "version": 1, "text": "quill_data"}})
answer = server.request("textDocument/completion", at(uri, {"line": 0, "character": 10}))
items = answer["result"]["items"]
check([i["label"] for i in items][:1] == ["quill_data_home_probe"], f"a database in $XDG_DATA_HOME/quillery is found ({items[:1]})")
server.notify("textDocument/didChange", {"textDocument": {"uri": uri, "version": 2}, "contentChanges": [{"text": "clo"}]})
answer = server.request("textDocument/completion", at(uri, {"line": 0, "character": 3}))
close = [i for i in answer["result"]["items"] if i["label"] == "close"]
check(close and close[0]["insertTextFormat"] == 1 and close[0]["textEdit"]["newText"] == "close",
      "without snippet support the name alone is inserted")
server.notify("textDocument/didChange", {"textDocument": {"uri": uri, "version": 3}, "contentChanges": [{"text": "_lcl"}]})
answer = server.request("textDocument/completion", at(uri, {"line": 0, "character": 4}))
check([i["label"] for i in answer["result"]["items"]][:1] == ["_lclose"], "the shipped win31.adb beside the programs is found")
server.finish()

# --- the default database of the settings beside the program comes first ---
programs = os.path.join(SCRATCH, "programs")
os.makedirs(programs, exist_ok=True)
for name in ("quill-lsp", "libquillkernel.so"):
    shutil.copy(os.path.join(BIN, name), programs)
mine = os.path.join(SCRATCH, "mine")
os.makedirs(mine, exist_ok=True)
with open(os.path.join(mine, "mine.txt"), "w") as f:
    f.write("[@Key]open\n[@Function]The settings' own open.\n[@Arg]int@@fd\n[@EOF]\n")
subprocess.run([os.path.join(BIN, "encanter"), os.path.join(mine, "mine.adb")], check=True, stdout=subprocess.DEVNULL,
               stderr=subprocess.DEVNULL)
with open(os.path.join(programs, "quilldex.ini"), "w") as f:
    f.write("[main]\nadb=" + os.path.join(mine, "mine.adb") + "\n")
shutil.copy(db, os.path.join(programs, "beside.adb"))
server = Server(env=env, program=os.path.join(programs, "quill-lsp"))
server.initialize()
server.notify("textDocument/didOpen", {"textDocument": {"uri": uri, "languageId": "c", "version": 1, "text": "open"}})
answer = server.request("textDocument/hover", at(uri, {"line": 0, "character": 1}))
value = (answer.get("result") or {}).get("contents", {}).get("value", "")
check("The settings' own open." in value, f"the settings' default database wins over the others ({value!r})")
server.notify("textDocument/didChange", {"textDocument": {"uri": uri, "version": 2}, "contentChanges": [{"text": "close"}]})
answer = server.request("textDocument/hover", at(uri, {"line": 0, "character": 1}))
check(answer.get("result") is not None, "a database beside the program answers for the names the default lacks")
server.finish()

# --- a client that goes away mid-message ---
server = Server("--db", db)
server.send_raw(b"Content-Length: 50\r\n\r\n{\"jsonrpc\"")
server.process.stdin.close()
check(server.process.wait(timeout=10) == 1, "end of input without exit ends with 1")

print("quill-lsp scripted client:", "all checks held" if not failures else f"{len(failures)} failed")
sys.exit(1 if failures else 0)
