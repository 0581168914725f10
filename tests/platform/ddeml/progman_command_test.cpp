// Program Manager command strings: what parses into which commands, and what
// is refused whole.
#include "platform/ddeml/progman_command.h"

#include <gtest/gtest.h>

namespace {

using platform::ProgmanCommand;

// Renders a command list as one line: arguments stand in angle brackets with a bar between them,
// so an empty argument shows as <> and blanks kept at its edges stay visible. That is how
// ExitProgman() and DeleteItem(<>) tell no argument from one empty argument.
std::string show(const std::vector<ProgmanCommand>& commands) {
    std::string out;
    for (const ProgmanCommand& c : commands) {
        out += c.name + "(";
        for (std::size_t i = 0; i < c.arguments.size(); ++i) out += (i ? "|" : "") + ("<" + c.arguments[i] + ">");
        out += ")";
    }
    return out;
}

// Bare arguments lose the blanks around them and quoted ones keep them. Inside quotes commas and
// brackets are plain text and a doubled quote gives one, while backslashes, dollar signs and
// percent signs pass through unchanged.
TEST(ProgmanCommandParser, CommandStringsParseIntoCommands) {
    const struct {
        const char* text;
        const char* parsed;
    } cases[] = {
        {"[CreateGroup(Vantorel,/w/Vantorel.grp)]", "CreateGroup(<Vantorel>|</w/Vantorel.grp>)"},
        {"[ShowGroup(Vantorel,1)]", "ShowGroup(<Vantorel>|<1>)"},
        {"[AddItem(quilldex.exe,Quillery,,,,,/opt/q,,0)]",
         "AddItem(<quilldex.exe>|<Quillery>|<>|<>|<>|<>|</opt/q>|<>|<0>)"},
        {"[ReplaceItem(Remove Hook)]", "ReplaceItem(<Remove Hook>)"},
        {"[ExitProgman]", "ExitProgman()"},
        {"  [ CreateGroup ( a , b ) ]  [DeleteGroup(a)] ", "CreateGroup(<a>|<b>)DeleteGroup(<a>)"},
        {"[AddItem(\"/a,b/(c)]\",\"say \"\"hi\"\"\")]", "AddItem(</a,b/(c)]>|<say \"hi\">)"},
        {"[AddItem(\" padded \")]", "AddItem(< padded >)"},
        {"[AddItem(x,$HOME %d \\back\\slash)]", "AddItem(<x>|<$HOME %d \\back\\slash>)"},
        {"[CreateGroup(Gruppe \xC3\xA4)]", "CreateGroup(<Gruppe \xC3\xA4>)"},
        {"[DeleteItem()]", "DeleteItem(<>)"},
    };
    for (const auto& c : cases) {
        std::vector<ProgmanCommand> commands;
        EXPECT_TRUE(platform::parseProgmanCommands(c.text, commands)) << c.text;
        EXPECT_EQ(show(commands), c.parsed) << c.text;
    }
}

// Refusal covers the whole string: "[AddItem(a)][DeleteGroup(b)" opens with a sound command, yet
// none may be handed back, or a caller could run half a request. Control characters are refused
// even between quotes, and so are bytes that are not well-formed UTF-8.
TEST(ProgmanCommandParser, MalformedOrHostileStringsAreRefusedWhole) {
    const char* const cases[] = {
        "",
        "   ",
        "CreateGroup(a)",
        "[CreateGroup(a)",
        "[CreateGroup(a]",
        "[CreateGroup(a)] trailing",
        "[(a)]",
        "[Create Group(a)]",
        "[CreateGroup(a)]x[DeleteGroup(b)]",
        "[AddItem(a)][DeleteGroup(b)",
        // A bare argument cannot close the command and start another.
        "[AddItem(x,name)][DeleteGroup(Main)])]",
        "[AddItem(x,na]me)]",
        "[AddItem(x,na[me)]",
        "[AddItem(x,na(me)]",
        "[AddItem(x,na\"me)]",
        "[AddItem(\"unclosed)]",
        "[AddItem(\"a\"b)]",
        "[CreateGroup(a\nb)]",
        "[CreateGroup(a)]\r\n[ShowGroup(a,1)]",
        "[CreateGroup(a\tb)]",
        "[CreateGroup(\"a\x01\")]",
        "[CreateGroup(a\x7F)]",
        "[CreateGroup(\xC2\x85)]",
        "[CreateGroup(\xFF)]",
        "[CreateGroup(\xC3)]",
        "[CreateGroup(\xE0\x80\xAF)]",
    };
    for (const char* text : cases) {
        std::vector<ProgmanCommand> commands;
        // The text joins the failure message because the loop runs every case through the same two
        // checks.
        EXPECT_FALSE(platform::parseProgmanCommands(text, commands)) << text;
        EXPECT_TRUE(commands.empty()) << text;
    }
}

}  // namespace
