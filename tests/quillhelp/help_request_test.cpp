// Help requests as they cross to the viewer: the argument vector, the text
// of a request file, and the request folder that must be the user's alone.
#include "help_scratch.h"

#include "platform/help/help_request.h"
#include "platform/help/help_request_drop.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

using platform::HelpRequest;
using platform::HelpRequestDrop;

namespace {

// Values picked to trip up a careless parser: the largest 32-bit context number, paths with
// spaces, and files and keys that look like options, such as a file named --file. An empty key is
// valid for PartialKey, while the arguments refused below include an empty --key.
std::vector<HelpRequest> sampleRequests() {
    return {
        {HelpRequest::Kind::Contents, "/opt/q/apihelp.hlp", 0, {}},
        {HelpRequest::Kind::Context, "/opt/q/apihelp.hlp", 4294967295u, {}},
        {HelpRequest::Kind::PartialKey, "man:3", 0, "-Pcmd"},
        {HelpRequest::Kind::PartialKey, "/a b/c.hlp", 0, ""},
        {HelpRequest::Kind::Key, "--file", 0, "--context"},
        {HelpRequest::Kind::HelpOnHelp, {}, 0, {}},
        {HelpRequest::Kind::Text, "/tmp/setup x/readme.txt", 0, {}},
        {HelpRequest::Kind::Text, "--context", 0, {}},
    };
}

// Sends each sample through both encodings and back. The parse is an ASSERT because after a failed
// one there is no request worth comparing.
TEST(HelpRequest, ArgumentsAndTextGiveBackTheSameRequest) {
    for (const HelpRequest& r : sampleRequests()) {
        HelpRequest back;
        std::string why;
        ASSERT_TRUE(HelpRequest::fromArguments(r.arguments(), back, why)) << r.text() << why;
        EXPECT_EQ(back, r);
        HelpRequest fromText;
        ASSERT_TRUE(HelpRequest::fromText(r.text(), fromText, why)) << r.text() << why;
        EXPECT_EQ(fromText, r);
    }
}

TEST(HelpRequest, RefusesArgumentsAndTextsThatAreNotRequests) {
    // Several entries sit just past a limit: 4294967296 is one more than a 32-bit number holds,
    // and the last path is one character longer than kMaxFile. Others repeat an option, mix kinds
    // that exclude each other, or put a line feed into a value, which would break the line-based
    // text form.
    const std::vector<std::vector<std::string>> badArguments = {
        {"--file"},
        {"--context", "10"},
        {"--file", "/x", "--context", "ten"},
        {"--file", "/x", "--context", "-1"},
        {"--file", "/x", "--context", "4294967296"},
        {"--file", "/x", "--file", "/y"},
        {"--file", "/x", "--key", "a", "--context", "1"},
        {"--file", "/x", "--key", ""},
        {"--file", "/x", "--key", "line\nbreak"},
        {"--file", "/x\n", "--context", "1"},
        {"--file", "", "--context", "1"},
        {"--shell", "rm -rf"},
        // A document is shown alone, and is named.
        {"--text"},
        {"--text", ""},
        {"--text", "/r\n"},
        {"--text", "/r", "--text", "/s"},
        {"--text", "/r", "--context", "1"},
        {"--file", "/x", "--text", "/r"},
        {"--key", "a", "--text", "/r"},
        {"--text", std::string(HelpRequest::kMaxFile + 1, 'r')},
    };
    for (const auto& a : badArguments) {
        HelpRequest r;
        std::string why;
        EXPECT_FALSE(HelpRequest::fromArguments(a, r, why)) << (a.empty() ? "" : a[0]);
        // A refusal must also give its reason, since the caller has nothing else to show.
        EXPECT_FALSE(why.empty());
    }
    // A valid text to spoil in one place at a time, so that a refusal can be put down to that one
    // change.
    const std::string good = HelpRequest{HelpRequest::Kind::Context, "/x", 12, {}}.text();
    // The form is strict: the number in the first line, the order of the lines and the last line
    // feed all count. With file ahead of kind the text is refused although every line is present,
    // and so is one with a line too many. Control characters such as CR and 0x7f are refused
    // inside values.
    const std::vector<std::string> badTexts = {
        "",
        good.substr(0, good.size() - 1),  // cut before its last LF
        good + "more\n",
        "quillhelp request 2\n" + good.substr(good.find('\n') + 1),
        "quillhelp request 1\nkind run\nfile /x\ncontext 0\nkey \n",
        "quillhelp request 1\nkind context\nfile /x\ncontext 1e3\nkey \n",
        "quillhelp request 1\nkind context\nfile \ncontext 1\nkey \n",
        "quillhelp request 1\nkind key\nfile /x\ncontext 0\nkey a\rb\n",
        "quillhelp request 1\nfile /x\nkind key\ncontext 0\nkey a\n",
        "quillhelp request 1\nkind text\nfile \ncontext 0\nkey \n",
        "quillhelp request 1\nkind text\nfile /r\x7f\ncontext 0\nkey \n",
        std::string(HelpRequest::kMaxText + 1, 'x'),
    };
    for (const std::string& t : badTexts) {
        HelpRequest r;
        std::string why;
        EXPECT_FALSE(HelpRequest::fromText(t, r, why)) << t;
    }
}

// Follows one request through the folder: put writes the file and reports its number, fileName
// turns that number into a name, and take reads the file and removes it.
TEST(HelpRequestDrop, HandsARequestOverOnceThroughAPrivateFile) {
    HelpScratch scratch;
    HelpRequestDrop drop(scratch.runtimeFolder());
    const HelpRequest sent{HelpRequest::Kind::Context, "/opt/q/apihelp.hlp", 21, {}};
    std::uint32_t number = 0;
    std::string why;
    ASSERT_TRUE(drop.put(sent, number, why)) << why;
    const std::string path = drop.folder() + "/" + HelpRequestDrop::fileName(number);
    struct stat st{};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(drop.folder().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    HelpRequest got;
    ASSERT_TRUE(drop.take(number, got, why)) << why;
    EXPECT_EQ(got, sent);
    EXPECT_NE(access(path.c_str(), F_OK), 0) << "a request is read once";
    // The file went with the first take, so the same number now fails. Zero is refused as a number
    // too.
    EXPECT_FALSE(drop.take(number, got, why));
    EXPECT_FALSE(drop.take(0, got, why));
}

TEST(HelpRequestDrop, TrustsNoFileOrFolderOthersCouldHavePlaced) {
    HelpScratch scratch;
    HelpRequestDrop drop(scratch.runtimeFolder());
    std::string why;
    // The files below are written straight into drop.folder(), so the folder has to exist and be
    // accepted first.
    ASSERT_TRUE(drop.usable(why)) << why;
    const HelpRequest request{HelpRequest::Kind::Contents, "/x.hlp", 0, {}};
    const std::string text = request.text();

    // A file others may read or write, a link, a second name: all refused, and gone.
    HelpScratch::write(drop.folder() + "/" + HelpRequestDrop::fileName(11), text);
    chmod((drop.folder() + "/" + HelpRequestDrop::fileName(11)).c_str(), 0644);
    // The target itself has mode 0600, so permissions are no ground for refusing the next two:
    // number 12 must fail for being a symbolic link, number 13 for being a second name of an
    // existing file.
    HelpScratch::write(scratch.file("elsewhere"), text);
    chmod(scratch.file("elsewhere").c_str(), 0600);
    ASSERT_EQ(symlink(scratch.file("elsewhere").c_str(), (drop.folder() + "/" + HelpRequestDrop::fileName(12)).c_str()), 0);
    ASSERT_EQ(link(scratch.file("elsewhere").c_str(), (drop.folder() + "/" + HelpRequestDrop::fileName(13)).c_str()), 0);
    HelpRequest got;
    for (std::uint32_t n : {11u, 12u, 13u}) {
        EXPECT_FALSE(drop.take(n, got, why)) << n;
        // access follows symbolic links and the target still exists, so a failure for number 12
        // shows that the link itself was removed.
        EXPECT_NE(access((drop.folder() + "/" + HelpRequestDrop::fileName(n)).c_str(), F_OK), 0) << n;
    }
    EXPECT_EQ(HelpScratch::read(scratch.file("elsewhere")), text) << "the link's target is left alone";

    // A folder others may enter is not used at all.
    chmod(drop.folder().c_str(), 0755);
    // Mode 0755 lets others list and enter the folder. That alone must stop usable, put and take,
    // whatever files are inside.
    std::uint32_t number = 0;
    EXPECT_FALSE(drop.usable(why));
    EXPECT_FALSE(drop.put(request, number, why));
    EXPECT_FALSE(drop.take(11, got, why));

    // Nor one that is a link to a folder.
    HelpScratch other;
    // The link takes the name the drop uses for its folder inside the runtime folder, and has to
    // be there before put looks. That it leads to a real folder must not help.
    ASSERT_EQ(symlink(scratch.path().c_str(), (other.runtimeFolder() + "/quillery").c_str()), 0);
    HelpRequestDrop linked(other.runtimeFolder());
    EXPECT_FALSE(linked.put(request, number, why));

    // Without this variable a drop built with no folder has to report itself unusable rather than
    // pick another place.
    unsetenv("XDG_RUNTIME_DIR");
    HelpRequestDrop unset;
    EXPECT_FALSE(unset.usable(why));
}

}  // namespace
