// The shipped database's content: every record well formed, keys in order,
// signatures that agree with our own platform layer, and the facts of a few
// well-known functions.
#include "declaration_scanner.h"
#include "include_list_rule.h"
#include "shipped_database.h"

#include "core/entry_key.h"
#include "core/function_description.h"
#include "core/index_file.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

// Reports a read failure in whichever test asks for the records. EXPECT is used because ASSERT can
// only leave a function that returns void.
const std::vector<ShippedRecord>& records() {
    std::string problem;
    const auto& all = shippedRecords(&problem);
    EXPECT_EQ(problem, "");
    return all;
}

// Keeps a failure message readable when many records are at fault: 30 lines with the default limit
// print 25 and then "... and 5 more".
std::string joinFirst(const std::vector<std::string>& lines, std::size_t most = 25) {
    std::string out;
    for (std::size_t i = 0; i < lines.size() && i < most; ++i) out += lines[i] + "\n";
    if (lines.size() > most) out += "... and " + std::to_string(lines.size() - most) + " more\n";
    return out;
}

// Accepts a C identifier. The casts matter because isdigit and isalnum are undefined for negative
// values, which plain char can hold for bytes from 0x80 up.
bool isIdentifier(const std::string& s) {
    if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

// Looks a key up by exact spelling and parses its body on first use. The returned pointer stays
// valid as the cache grows, because map nodes do not move. An unknown key gives null and is not
// remembered, so it is searched for again each time.
const FunctionDescription* findDescription(const std::string& key) {
    static std::map<std::string, FunctionDescription> parsed;
    auto it = parsed.find(key);
    if (it != parsed.end()) return &it->second;
    for (const auto& r : records()) {
        if (r.key == key) return &parsed.emplace(key, FunctionDescription(r.body)).first->second;
    }
    return nullptr;
}

TEST(Win31Content, EveryRecordIsWellFormedAndCanonical) {
    const auto& all = records();
    // Without this stop an empty export would pass, since the loop below would have nothing to
    // object to.
    ASSERT_FALSE(all.empty());
    // Faults are gathered over all records and reported once at the end, so one run shows more
    // than the first bad entry.
    std::vector<std::string> faults;
    for (const auto& r : all) {
        FunctionDescription d(r.body);
        // Prefixes the record's key, so that a line in the joined report can be traced to its
        // entry.
        auto fault = [&](const std::string& what) { faults.push_back(r.key + ": " + what); };
        for (const auto& tag : d.parseStatus().unknownTags)
            fault("unknown tag [@" + tag.name + "] on line " + std::to_string(tag.line));
        if (d.parseStatus().ignoredArguments) fault("more than 79 argument entries");
        // The key is stored beside the body and also derived from it by the parser; a mismatch
        // would list an entry under a name that its text does not carry.
        if (d.key() != r.key) fault("parsed key differs: " + d.key());
        if (!isIdentifier(d.name())) fault("the name is not an identifier");
        if (d.version() != "3.0" && d.version() != "3.1") fault("version '" + d.version() + "'");
        // The setter runs on a copy, so that d stays as parsed for the serialise comparison at the
        // end of the loop.
        FunctionDescription copy = d;
        if (!copy.setVersion(d.version())) fault("the version is refused by the editor");
        if (d.function().empty()) fault("no one-line description");
        // includeListProblem returns an empty string for a good list and otherwise the reason,
        // which goes into the report.
        std::string includes = includeListProblem(d.includes());
        if (!includes.empty()) fault("include list: " + includes);
        if (d.includes().find("<windows.h>") == std::string::npos) fault("<windows.h> is not included");
        // Argument 0 describes the return value: it needs a type but no name, and needs a
        // description unless the type is void. The parameters start at 1.
        if (d.argument(0)->type().empty()) fault("no return type");
        if (!d.argument(0)->name().empty()) fault("the return entry has a name");
        if (d.argument(0)->type() != "void" && d.argument(0)->description().empty()) fault("return value undescribed");
        // Starts at 0 so that the alternatives of the return value are checked too; the demands on
        // type, description and name apply to parameters only.
        for (int i = 0; i < d.argumentCount(); ++i) {
            const ArgumentEntry& a = *d.argument(i);
            std::string where = "argument " + std::to_string(i) + " '" + a.name() + "'";
            if (i > 0) {
                if (a.type().empty() || a.description().empty()) fault(where + " lacks a type or description");
                // An ellipsis stands for a variable argument list and is the one name allowed that
                // is not an identifier.
                if (!isIdentifier(a.name()) && a.name() != "...") fault(where + " has no usable name");
            }
            std::set<std::string> values;
            for (const auto& alt : a.alternatives()) {
                if (alt.value.empty() || alt.description.empty()) fault(where + " has an empty alternative");
                // insert reports false in second when the value is already in the set, which is
                // how a repeated alternative is caught. The set is new for each argument, so two
                // arguments may offer the same value.
                if (!values.insert(alt.value).second) fault(where + " offers " + alt.value + " twice");
            }
        }
        // Stored exactly as the editor writes it, so opening and saving an
        // entry unchanged never rewrites it.
        if (d.serialise() != r.body) fault("not in canonical form");
    }
    EXPECT_TRUE(faults.empty()) << joinFirst(faults);
}

TEST(Win31Content, KeysAreUniqueAndInKeyOrder) {
    const auto& all = records();
    std::vector<std::string> faults;
    for (std::size_t i = 1; i < all.size(); ++i) {
        // Each key must be strictly greater than the one before it. A result of 0 means two keys
        // the index treats as equal, so one comparison covers both order and uniqueness.
        if (compareKeys(all[i - 1].key, all[i].key) >= 0) faults.push_back(all[i - 1].key + " before " + all[i].key);
    }
    EXPECT_TRUE(faults.empty()) << joinFirst(faults);
}

TEST(Win31Content, DescribesTheCallsThisSystemMakes) {
    // A lower bound rather than an exact count, so records can be added without touching the test
    // while a badly shortened export still fails.
    EXPECT_GE(records().size(), 400u);
    // The platform calls the programs of this system make, by area.
    const char* used[] = {
        // KERNEL
        "_lclose", "_llseek", "_lopen", "_lread", "_lwrite", "FatalAppExit", "FreeLibrary", "GetModuleFileName",
        "GetModuleHandle", "GetModuleUsage", "GetPrivateProfileInt", "GetPrivateProfileString", "GetProcAddress",
        "GetProfileString", "GetVersion", "GetWindowsDirectory", "GlobalAlloc", "GlobalLock", "GlobalUnlock",
        "GlobalFree", "LoadModule", "MakeProcInstance", "WinExec", "WritePrivateProfileString", "WriteProfileString",
        // USER
        "BeginPaint", "BringWindowToTop", "CallNextHookEx", "CallWindowProc", "CloseClipboard", "CreateCaret",
        "CreateDialogParam", "CreateWindow", "DefHookProc", "DefWindowProc", "DestroyCaret", "DestroyWindow",
        "DialogBoxParam", "DispatchMessage", "EmptyClipboard", "EndDialog", "EndPaint", "EnumChildWindows",
        "FindWindow", "GetActiveWindow", "GetClassName", "GetDC", "GetFocus", "GetKeyState", "GetMessage",
        "GetParent", "GetSystemMetrics", "GetTickCount", "GetWindowRect", "GetWindowText", "InvalidateRect",
        "IsDialogMessage", "KillTimer", "LoadAccelerators", "LoadBitmap", "LoadCursor", "LoadIcon", "MessageBeep",
        "MessageBox", "MoveWindow", "OpenClipboard", "PeekMessage", "PostMessage", "PostQuitMessage",
        "RegisterClass", "ReleaseDC", "SendMessage", "SetCaretPos", "SetClassWord", "SetClipboardData", "SetCursor",
        "SetFocus", "SetMenu", "SetTimer", "SetWindowLong", "SetWindowsHook", "SetWindowsHookEx", "ShowCaret",
        "ShowWindow", "TranslateAccelerator", "TranslateMessage", "UnhookWindowsHook", "UnhookWindowsHookEx",
        "UnregisterClass", "UpdateWindow",
        // GDI
        "BitBlt", "CreateCompatibleDC", "CreatePen", "CreateSolidBrush", "CreateFont", "DeleteDC", "DeleteObject",
        "GetObject", "GetStockObject", "LineTo", "MoveTo", "SelectObject", "SetBkColor", "SetPixel", "SetTextAlign",
        "TextOut", "CreateIC", "GetTextExtent",
        // KEYBOARD, COMMDLG, LZEXPAND, DDEML, help
        "MapVirtualKey", "GetOpenFileName", "GetSaveFileName", "CommDlgExtendedError", "LZOpenFile", "LZCopy",
        "LZClose", "DdeInitialize", "DdeUninitialize", "DdeConnect", "DdeDisconnect", "DdeClientTransaction",
        "DdeCreateStringHandle", "DdeFreeStringHandle", "DdeGetLastError", "WinHelp"};
    // Names are collected rather than asserted one by one, so the report lists the absent calls
    // together. The lookup is by exact key, so spelling and case in the list must match the
    // database.
    std::vector<std::string> missing;
    for (const char* name : used)
        if (!findDescription(name)) missing.push_back(name);
    EXPECT_TRUE(missing.empty()) << joinFirst(missing);
}

// Parameters whose names say they take named values, but that here take a
// number or a registered value.
const std::set<std::string> kNamesWithoutConstants = {
    "GetClipboardFormatName uFormat",  // a registered format, from RegisterClipboardFormat
    "GetFreeSpace fuFlags",            // ignored, always 0
    "LocalAlloc fuAlloc",              // the size in bytes
};

// Parameters whose names say they take named values offer them.
TEST(Win31Content, ParametersTakingNamedValuesOfferThem) {
    std::vector<std::string> faults;
    for (const auto& r : records()) {
        FunctionDescription d(r.body);
        // Starts at 1 because entry 0 is the return value, not a parameter.
        for (int i = 1; i < d.argumentCount(); ++i) {
            const ArgumentEntry& a = *d.argument(i);
            const std::string& n = a.name();
            // Names are compared whole and case-sensitively, so a parameter with a new name for
            // flags or modes is not covered until it is added here.
            bool named = n == "nCmdShow" || n == "fuCmdShow" || n == "dwStyle" || n == "dwExStyle" ||
                         n == "fuStyle" || n == "dwRop" || n == "fdwRop" || n == "idHook" || n == "fnObject" ||
                         n == "nIndex" || n == "fuCommand" || n == "uFormat" || n == "wType" || n == "fnBar" ||
                         n == "fnMapMode" || n == "fnDrawMode" || n == "fnPenStyle" || n == "fuAlloc" ||
                         n == "fuAllocFlags" || n == "fuMode" || n == "fuFlags" || n == "fuFormat" || n == "uMsg";
            // The exemption is tied to function and parameter together: "LocalAlloc fuAlloc"
            // excuses that one entry, while fuAlloc of GlobalAlloc must still offer its values.
            if (named && a.alternativeCount() == 0 && !kNamesWithoutConstants.count(r.key + " " + n))
                faults.push_back(r.key + " " + n);
        }
    }
    EXPECT_TRUE(faults.empty()) << joinFirst(faults);
}

// Facts that a record must state exactly. The parameter names leave out the return entry, but the
// indexes in offered count it as 0, so the first parameter is 1 and dwRop, the ninth of BitBlt, is
// 9.
struct KnownFunction {
    const char* key;
    const char* returnType;
    std::vector<const char*> parameters;  // names in order
    // Compared character for character, so the trailing space in "NULL == " is part of the
    // expected text.
    const char* failTest;                 // "" when the return signals nothing
    const char* includes;
    // (parameter index, value, "[@Xor]" when true) that must be offered
    std::vector<std::tuple<int, const char*, bool>> offered;
};

const KnownFunction kKnown[] = {
    {"CreateWindow", "HWND",
     {"lpszClassName", "lpszWindowName", "dwStyle", "x", "y", "nWidth", "nHeight", "hwndParent", "hmenu", "hinst",
      "lpvParam"},
     "NULL == ", "<windows.h>", {{3, "WS_CHILD", false}, {3, "WS_VISIBLE", false}, {4, "CW_USEDEFAULT", true}}},
    {"ShowWindow", "BOOL", {"hwnd", "nCmdShow"}, "", "<windows.h>",
     {{2, "SW_HIDE", true}, {2, "SW_SHOWNORMAL", true}, {2, "SW_RESTORE", true}}},
    {"MessageBox", "int", {"hwndParent", "lpszText", "lpszTitle", "fuStyle"}, "0 == ", "<windows.h>",
     {{4, "MB_YESNO", false}, {4, "MB_ICONHAND", false}, {4, "MB_SYSTEMMODAL", false}}},
    {"BitBlt", "BOOL", {"hdcDest", "nXDest", "nYDest", "nWidth", "nHeight", "hdcSrc", "nXSrc", "nYSrc", "dwRop"},
     "!", "<windows.h>", {{9, "SRCCOPY", true}, {9, "SRCINVERT", true}}},
    {"GetStockObject", "HGDIOBJ", {"fnObject"}, "NULL == ", "<windows.h>",
     {{1, "WHITE_BRUSH", true}, {1, "NULL_PEN", true}, {1, "SYSTEM_FONT", true}}},
    {"SendMessage", "LRESULT", {"hwnd", "uMsg", "wParam", "lParam"}, "", "<windows.h>",
     {{2, "WM_CLOSE", true}, {2, "WM_SETTEXT", true}, {2, "WM_USER", true}}},
    {"GlobalAlloc", "HGLOBAL", {"fuAlloc", "cbAlloc"}, "NULL == ", "<windows.h>",
     {{1, "GMEM_MOVEABLE", false}, {1, "GMEM_DDESHARE", false}}},
    {"_lopen", "HFILE", {"lpszFileName", "fnOpenMode"}, "HFILE_ERROR == ", "<windows.h>",
     {{2, "READ", false}, {2, "OF_SHARE_DENY_WRITE", false}}},
    {"SetWindowsHookEx", "HHOOK", {"idHook", "hkprc", "hinst", "htask"}, "NULL == ", "<windows.h>",
     {{1, "WH_KEYBOARD", true}, {1, "WH_JOURNALPLAYBACK", true}}},
    {"GetOpenFileName", "BOOL", {"lpofn"}, "!", "<windows.h> <commdlg.h>", {}},
    {"LZOpenFile", "HFILE", {"lpszFile", "lpof", "style"}, "0 > ", "<windows.h> <lzexpand.h>",
     {{3, "OF_READ", false}}},
    {"DdeClientTransaction", "HDDEDATA",
     {"pData", "cbData", "hConv", "hszItem", "wFmt", "wType", "dwTimeout", "pdwResult"}, "!",
     "<windows.h> <ddeml.h>", {{5, "CF_TEXT", true}, {6, "XTYP_EXECUTE", true}, {6, "XTYP_REQUEST", true}}},
    {"WinHelp", "BOOL", {"hwnd", "lpszHelpFile", "fuCommand", "dwData"}, "!", "<windows.h>",
     {{3, "HELP_CONTEXT", true}, {3, "HELP_KEY", true}, {3, "HELP_QUIT", true}}},
    {"MapVirtualKey", "UINT", {"uKeyCode", "fuMapType"}, "", "<windows.h>", {{2, "0", true}, {2, "2", true}}},
    {"GetSystemMetrics", "int", {"nIndex"}, "", "<windows.h>", {{1, "SM_CXSCREEN", true}, {1, "SM_CYCAPTION", true}}},
    {"GetVersion", "DWORD", {}, "", "<windows.h>", {}},
};

TEST(Win31Content, WellKnownFunctionsHaveTheirFacts) {
    for (const auto& k : kKnown) {
        // Adds the function's name to failures reported inside the loop, whose messages would
        // otherwise not say which row they belong to.
        SCOPED_TRACE(k.key);
        const FunctionDescription* d = findDescription(k.key);
        // The pointer is used below, so a missing record has to end the test here; the rows after
        // it are then not examined.
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->argument(0)->type(), k.returnType);
        // The count includes the return entry, hence the + 1: GetVersion has no parameters and
        // must report 1. Stopping on a mismatch also keeps the indexes of the name loop within the
        // record.
        ASSERT_EQ(d->argumentCount(), static_cast<int>(k.parameters.size()) + 1);
        for (std::size_t i = 0; i < k.parameters.size(); ++i)
            EXPECT_EQ(d->argument(static_cast<int>(i) + 1)->name(), k.parameters[i]);
        EXPECT_EQ(d->failTest(), k.failTest);
        EXPECT_EQ(d->includes(), k.includes);
        // Only the listed values are required; a record may offer more without failing.
        for (const auto& [index, value, isXor] : k.offered) {
            const ArgumentEntry* a = d->argument(index);
            ASSERT_NE(a, nullptr);
            const Alternative* found = nullptr;
            for (const auto& alt : a->alternatives())
                if (alt.value == value) found = &alt;
            ASSERT_NE(found, nullptr) << value;
            // The flag has to match as well as the value: SW_HIDE is expected with it set, while
            // WS_CHILD is expected with it clear.
            EXPECT_EQ(found->isXor, isXor) << value;
        }
    }
}

// Returns the whole file as one string for the scanner. A file that cannot be opened gives an
// empty string, in which no declaration is found.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Win31Content, ParameterCountsAgreeWithThePlatformLayer) {
    // Parameter count by function name; the return entry is taken off so that the number can be
    // compared with what the scanner counts.
    std::map<std::string, int> described;
    for (const auto& r : records()) {
        FunctionDescription d(r.body);
        described[d.name()] = d.argumentCount() - 1;
    }
    // name -> (header, parameter count) of every declaration of that name
    std::map<std::string, std::vector<std::pair<std::string, int>>> declared;
    // The headers are read from the source tree, so the test needs that directory to be present
    // when it runs.
    std::filesystem::path platform = std::filesystem::path(QUILL_SOURCE_DIR) / "platform";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(platform)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".h") continue;
        for (const auto& f : scanDeclarations(readFile(entry.path()))) {
            // Platform functions the database does not describe are passed over, so the layer may
            // have helpers of its own. Described functions without a platform declaration are not
            // compared either.
            if (described.count(f.name))
                declared[f.name].push_back({std::filesystem::relative(entry.path(), platform).string(), f.parameterCount});
        }
    }
    // The platform declares MessageBox from its start; finding it shows the scan works.
    ASSERT_TRUE(declared.count("MessageBox"));
    std::vector<std::string> faults;
    for (const auto& [name, places] : declared) {
        // One matching declaration is enough, since a name may be declared more than once with
        // different counts. With 3 in the database, declarations taking 2 and 3 agree; 2 and 4 are
        // a fault.
        bool agrees = false;
        for (const auto& place : places) agrees = agrees || place.second == described[name];
        if (agrees) continue;
        // Lists each place with its count, in the form "Name: database 3, platform 2 (a.h) 4
        // (b.h)", so the header to compare with is known at once.
        std::string line = name + ": database " + std::to_string(described[name]) + ", platform";
        for (const auto& place : places) line += " " + std::to_string(place.second) + " (" + place.first + ")";
        faults.push_back(line);
    }
    EXPECT_TRUE(faults.empty()) << joinFirst(faults, 60);
}

TEST(Win31Content, BuiltDatabaseHoldsEveryRecord) {
    std::string path = std::string(QUILL_BIN_DIR) + "/win31.adb";
    IndexFile db;
    // Opened read-only because the test inspects the built file in the output directory. When
    // opening fails, the path and status are printed and the test stops, as the reads below need
    // an open index.
    ASSERT_TRUE(db.open(path, IndexFile::Mode::ReadOnly)) << path << " status "
                                                          << static_cast<int>(db.openStatus());
    const auto& all = records();
    // The loop below finds records that are absent or altered; the count finds extra ones that the
    // export does not contain.
    EXPECT_EQ(db.keyCount(), static_cast<std::int32_t>(all.size()));
    for (const auto& r : all) {
        auto body = db.read(r.key);
        // The optional must hold a body before it is dereferenced on the next line; the key in the
        // message says which record was not found.
        ASSERT_TRUE(body.has_value()) << r.key;
        EXPECT_EQ(*body, r.body) << r.key;
    }
}

// Tests the scanner on small headers, since the comparison with the platform layer is only as good
// as its counts.
TEST(DeclarationScanner, FindsFileScopeFunctionsWithTheirParameterCounts) {
    struct Case {
        const char* header;
        std::vector<DeclaredFunction> expected;
    };
    // Commas inside brackets must not count: a = f(1, 2) is one parameter, so SetRect has 5, and
    // the std::function with three types of its own is one of four for SetWindowsHookEx.
    const Case cases[] = {
        {"int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);", {{"MessageBox", 4}}},
        {"void DestroyCaret(void);\nDWORD GetTickCount();", {{"DestroyCaret", 0}, {"GetTickCount", 0}}},
        {"[[noreturn]] void FatalAppExit(UINT action,\n    LPCSTR message);", {{"FatalAppExit", 2}}},
        {"int wsprintf(LPSTR out, LPCSTR format, ...);", {{"wsprintf", 3}}},
        {"BOOL SetRect(RECT* r, int a = f(1, 2), int b = 0, int c = 0, int d = 0);", {{"SetRect", 5}}},
        {"HHOOK SetWindowsHookEx(int id, std::function<LRESULT(int, WPARAM, LPARAM)> proc, HINSTANCE h, HTASK t);",
         {{"SetWindowsHookEx", 4}}},
        {"constexpr WORD LOWORD(DWORD l) { return static_cast<WORD>(l & 0xFFFF); }", {{"LOWORD", 1}}},
        {"extern \"C\" {\nBOOL EnableWindow(HWND h, BOOL e);\n}", {{"EnableWindow", 2}}},
        // Not free functions at file scope: nothing found.
        {"namespace platform { int MessageBox(HWND, LPCSTR); }", {}},
        {"class Painter { public: BOOL LineTo(int x, int y); };", {}},
        {"// int Commented(int a);\n/* void Block(int); */\n#define MACRO(a, b) ((a) + (b))", {}},
        {"using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);\ntypedef int (*PROC)(int);", {}},
        {"inline constexpr UINT MB_OK = 0x0000;\nstruct POINT { int x = 0; };", {}},
        {"const char* text = \"int Fake(int a);\";", {}},
        {"bool Painter::lineTo(int x, int y) { return x < y; }", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        // Compares names, counts and order together; an empty expected list means the scanner must
        // report nothing for that header.
        EXPECT_EQ(scanDeclarations(c.header), c.expected);
    }
}

TEST(IncludeListRule, AcceptsHeaderItemsAndRefusesOthers) {
    // The accepted rows show both quoting styles, several extensions and upper case. Items need a
    // space between them, so "<a.h><b.h>" is refused, while an empty list is allowed.
    const std::pair<const char*, bool> cases[] = {
        {"<windows.h>", true},
        {"<windows.h> <commdlg.h>", true},
        {"\"local.hpp\" <vector.HXX>", true},
        {"", true},
        {"stdio.h", false},
        {"<readme.txt>", false},
        {"<windows.h", false},
        {"<>", false},
        {"<a.h><b.h>", false},
    };
    // The rule answers with a problem text, so an empty answer means the list is valid.
    for (const auto& [text, valid] : cases) EXPECT_EQ(includeListProblem(text).empty(), valid) << text;
}

}  // namespace
