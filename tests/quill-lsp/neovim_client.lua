-- Neovim's own language client against quill-lsp, in a C buffer: the
-- client starts the server, sends the buffer and its edits (incremental
-- changes), and asks for completion, signature help and hover. Each check
-- prints one line; the signature help Neovim shows in its floating window
-- is printed as shown. Ends Neovim with 0 when every check held, else 1.
--
-- Environment: QUILL_LSP (the program), QUILL_DB (the database), QUILL_OUT
-- (the file the lines go to).
local lines = {}
local failed = false
local function say(text) table.insert(lines, text) end
local function check(ok, what)
  say((ok and 'ok: ' or 'FAILED: ') .. what)
  if not ok then failed = true end
end
local function finish()
  local file = io.open(os.getenv('QUILL_OUT'), 'w')
  file:write(table.concat(lines, '\n') .. '\n')
  file:close()
  vim.cmd(failed and 'cquit 1' or 'qall!')
end

local ok, problem = pcall(function()
  local buf = vim.api.nvim_get_current_buf()
  vim.api.nvim_buf_set_lines(buf, 0, -1, false,
    { '#include <stdio.h>', '', 'int main(void) {', '    int fd = op', '}' })
  vim.bo[buf].filetype = 'c'
  -- As a snippet plugin (nvim-cmp and the like) sets it up.
  local capabilities = vim.lsp.protocol.make_client_capabilities()
  capabilities.textDocument.completion.completionItem.snippetSupport = true
  local id = vim.lsp.start_client({
    name = 'quill-lsp',
    capabilities = capabilities,
    cmd = { os.getenv('QUILL_LSP'), '--db', os.getenv('QUILL_DB') },
    root_dir = vim.fn.getcwd(),
  })
  check(id ~= nil, 'the client starts quill-lsp')
  vim.lsp.buf_attach_client(buf, id)
  local client = vim.lsp.get_client_by_id(id)
  check(vim.wait(5000, function() return client.initialized end, 10), 'the server is initialised')

  -- Completion of "op" on line 4.
  vim.api.nvim_win_set_cursor(0, { 4, 15 })
  local answers = vim.lsp.buf_request_sync(buf, 'textDocument/completion', vim.lsp.util.make_position_params(), 5000)
  local result = answers and answers[id] and answers[id].result
  local items = result and (result.items or result) or {}
  local labels = {}
  for _, item in ipairs(items) do table.insert(labels, item.label) end
  check(labels[1] == 'open' and labels[2] == 'openat', 'completion of op gives open, openat: ' .. table.concat(labels, ' '))
  check(items[1] and items[1].insertTextFormat == 2, 'a client that takes snippets gets one: '
    .. tostring(items[1] and items[1].textEdit and items[1].textEdit.newText))
  local edits = items[1] and items[1].additionalTextEdits or {}
  check(edits[1] and edits[1].newText == '#include <fcntl.h>\n#include <sys/stat.h>\n',
    'accepting open adds its includes')
  -- Neovim applies them into the include block.
  vim.lsp.util.apply_text_edits(edits, buf, client.offset_encoding)
  local head = vim.api.nvim_buf_get_lines(buf, 0, 3, false)
  check(head[2] == '#include <fcntl.h>' and head[3] == '#include <sys/stat.h>',
    'the include lines land after #include <stdio.h>: ' .. table.concat(head, ' | '))

  -- Typing the call: Neovim sends the edit as an incremental change.
  local row = 6 -- the "op" line, two include lines further down
  vim.api.nvim_buf_set_text(buf, row - 1, 13, row - 1, 15, { 'open("f", O_' })
  vim.api.nvim_win_set_cursor(0, { row, 25 })
  answers = vim.lsp.buf_request_sync(buf, 'textDocument/completion', vim.lsp.util.make_position_params(), 5000)
  result = answers and answers[id] and answers[id].result
  items = result and (result.items or result) or {}
  labels = {}
  for i = 1, math.min(#items, 5) do table.insert(labels, items[i].label) end
  check(table.concat(labels, ' ') == 'O_RDONLY O_WRONLY O_RDWR O_CREAT O_TRUNC',
    "at open's second argument its offered values come first: " .. table.concat(labels, ' '))

  answers = vim.lsp.buf_request_sync(buf, 'textDocument/signatureHelp', vim.lsp.util.make_position_params(), 5000)
  result = answers and answers[id] and answers[id].result
  local signature = result and result.signatures and result.signatures[1]
  check(signature and signature.label == 'int open(const char *pathname, int flags, mode_t mode)'
    and result.activeParameter == 1, 'signature help names open and its second parameter')

  -- As the user sees it: the floating window vim.lsp.buf.signature_help opens.
  vim.lsp.buf.signature_help()
  local float
  vim.wait(5000, function()
    for _, win in ipairs(vim.api.nvim_list_wins()) do
      if vim.api.nvim_win_get_config(win).relative ~= '' then float = win return true end
    end
    return false
  end, 10)
  check(float ~= nil, 'Neovim shows the signature in a floating window')
  if float then
    say('--- the floating window ---')
    say('    int fd = open("f", O_|')
    for _, text in ipairs(vim.api.nvim_buf_get_lines(vim.api.nvim_win_get_buf(float), 0, -1, false)) do say(text) end
    say('---')
    vim.api.nvim_win_close(float, true)
  end

  vim.api.nvim_win_set_cursor(0, { row, 15 })
  answers = vim.lsp.buf_request_sync(buf, 'textDocument/hover', vim.lsp.util.make_position_params(), 5000)
  result = answers and answers[id] and answers[id].result
  local value = result and result.contents and result.contents.value or ''
  check(value:find('Opens a file', 1, true) and value:find('#include <fcntl.h>', 1, true)
    and value:find('Fails when', 1, true), 'hover tells what open does, its includes and when it fails')

  vim.lsp.stop_client(id)
  check(vim.wait(5000, function() return vim.lsp.client_is_stopped(id) end, 10), 'the server ends when asked')
end)
if not ok then check(false, 'the script ran: ' .. tostring(problem)) end
finish()
