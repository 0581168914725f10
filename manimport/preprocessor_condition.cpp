/*
 * Answers conditions on macros with true, false or unknown from fixed tables, without opening a
 * header. A plain name needs one lookup, while an expression goes to an Evaluator made for that
 * one text, which calls back into the same tables through two function pointers. Its grammar
 * methods expect token_ to hold the first token of their part and leave it on the first one they
 * did not use. A value that cannot be told travels as an empty Number and a syntax error as ok_
 * turned false; both end as Unknown.
 */
#include "preprocessor_condition.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool isIdentStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
// Digits count here, so the tokenizer takes "200809L" or "0x1F" as one word, just like a name.
bool isIdentChar(char c) { return isIdentStart(c) || (c >= '0' && c <= '9'); }

struct Macro {
    std::string_view name;
    // Matters in comparisons: "_POSIX_C_SOURCE >= 200112L" is true because 200809 is kept here and
    // not a mere 1.
    long long value;
};

// What <features.h> defines when _GNU_SOURCE is: every feature macro it
// implies and the __USE_ names it sets from them.
constexpr Macro kGnuSource[] = {
    {"_GNU_SOURCE", 1}, {"_DEFAULT_SOURCE", 1}, {"_ISOC95_SOURCE", 1}, {"_ISOC99_SOURCE", 1},
    {"_ISOC11_SOURCE", 1}, {"_ISOC2X_SOURCE", 1}, {"_POSIX_SOURCE", 1}, {"_POSIX_C_SOURCE", 200809L},
    {"_XOPEN_SOURCE", 700}, {"_XOPEN_SOURCE_EXTENDED", 1}, {"_LARGEFILE_SOURCE", 1}, {"_LARGEFILE64_SOURCE", 1},
    {"_ATFILE_SOURCE", 1}, {"_DYNAMIC_STACK_SIZE_SOURCE", 1},
    {"__USE_ISOC95", 1}, {"__USE_ISOC99", 1}, {"__USE_ISOC11", 1}, {"__USE_POSIX", 1}, {"__USE_POSIX2", 1},
    {"__USE_POSIX199309", 1}, {"__USE_POSIX199506", 1}, {"__USE_XOPEN", 1}, {"__USE_XOPEN_EXTENDED", 1},
    {"__USE_UNIX98", 1}, {"__USE_XOPEN2K", 1}, {"__USE_XOPEN2KXSI", 1}, {"__USE_XOPEN2K8", 1},
    {"__USE_XOPEN2K8XSI", 1}, {"__USE_LARGEFILE", 1}, {"__USE_LARGEFILE64", 1}, {"__USE_MISC", 1},
    {"__USE_ATFILE", 1}, {"__USE_DYNAMIC_STACK_SIZE", 1}, {"__USE_GNU", 1}, {"__STDC__", 1},
};

// Defined only by a program that asks for them, by C++, or while the C
// library itself is built: never by "#define _GNU_SOURCE" and the headers.
constexpr std::string_view kNeverDefined[] = {
    "__cplusplus", "__USE_ISOCXX11", "_LIBC", "_REGEX_RE_COMP", "__KERNEL__", "__STRICT_ANSI__", "_BSD_SOURCE",
    "_SVID_SOURCE", "__USE_BSD", "__USE_SVID", "__USE_REENTRANT",
};

// The machines' own macros: defined as the compiler that built this
// program defines them, which is this machine's.
struct MachineMacro {
    std::string_view name;
    // A row with false still says something: the macro is known to be undefined. A name without a
    // row is unknown.
    bool defined;
};
// Both branches of each #ifdef list the same names, so that a condition on another machine's macro
// comes out False and not Unknown. The macro's expansion ends in a comma, which is why the rows
// have none between them.
constexpr MachineMacro kMachine[] = {
#define QUILL_MACHINE(name, test) {name, test},
#ifdef __x86_64__
    QUILL_MACHINE("__x86_64__", true) QUILL_MACHINE("__x86_64", true) QUILL_MACHINE("__amd64__", true)
#else
    QUILL_MACHINE("__x86_64__", false) QUILL_MACHINE("__x86_64", false) QUILL_MACHINE("__amd64__", false)
#endif
#ifdef __i386__
    QUILL_MACHINE("__i386__", true) QUILL_MACHINE("__i386", true)
#else
    QUILL_MACHINE("__i386__", false) QUILL_MACHINE("__i386", false)
#endif
#ifdef __aarch64__
    QUILL_MACHINE("__aarch64__", true)
#else
    QUILL_MACHINE("__aarch64__", false)
#endif
#ifdef __arm__
    QUILL_MACHINE("__arm__", true)
#else
    QUILL_MACHINE("__arm__", false)
#endif
#if defined __powerpc__ || defined __powerpc64__
    QUILL_MACHINE("__powerpc__", true) QUILL_MACHINE("__PPC__", true)
#else
    QUILL_MACHINE("__powerpc__", false) QUILL_MACHINE("__PPC__", false)
#endif
#ifdef __powerpc64__
    QUILL_MACHINE("__powerpc64__", true)
#else
    QUILL_MACHINE("__powerpc64__", false)
#endif
#ifdef __s390__
    QUILL_MACHINE("__s390__", true)
#else
    QUILL_MACHINE("__s390__", false)
#endif
#ifdef __s390x__
    QUILL_MACHINE("__s390x__", true)
#else
    QUILL_MACHINE("__s390x__", false)
#endif
#ifdef __ia64__
    QUILL_MACHINE("__ia64__", true)
#else
    QUILL_MACHINE("__ia64__", false)
#endif
#ifdef __mips__
    QUILL_MACHINE("__mips__", true)
#else
    QUILL_MACHINE("__mips__", false)
#endif
#ifdef __sparc__
    QUILL_MACHINE("__sparc__", true)
#else
    QUILL_MACHINE("__sparc__", false)
#endif
#ifdef __alpha__
    QUILL_MACHINE("__alpha__", true)
#else
    QUILL_MACHINE("__alpha__", false)
#endif
#ifdef __riscv
    QUILL_MACHINE("__riscv", true)
#else
    QUILL_MACHINE("__riscv", false)
#endif
#ifdef __linux__
    QUILL_MACHINE("__linux__", true)
#else
    QUILL_MACHINE("__linux__", false)
#endif
#undef QUILL_MACHINE
};

using Number = std::optional<long long>;  // empty: not known

// A recursive descent over the condition's tokens, C's precedence, each
// value known or not; && and || are known where one side decides them.
class Evaluator {
public:
    Evaluator(std::string_view text, Number (*lookup)(std::string_view), std::optional<bool> (*defined)(std::string_view))
        : text_(text), lookup_(lookup), defined_(defined) {}

    // Good for one call per object, since pos_ and ok_ are not reset. The first next() loads the
    // look-ahead token the grammar starts from. Tokens left over make it fail, so "1 2" is refused
    // although `out` already holds 1.
    bool parse(Number& out) {
        next();
        out = conditional();
        return ok_ && token_.empty();
    }

private:
    void next() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\r' ||
                                       text_[pos_] == '\n'))
            ++pos_;
        // From here on a token has at least one character, so an empty token_ can only mean the
        // end of the text.
        std::size_t start = pos_;
        if (pos_ >= text_.size()) {
            token_ = {};
            return;
        }
        char c = text_[pos_];
        if (isIdentChar(c)) {
            while (pos_ < text_.size() && isIdentChar(text_[pos_])) ++pos_;
        } else {
            // Takes the longer operator first: ">=" must not fall apart into ">" and "=". Any
            // other character, such as "!" or "(", is a token by itself.
            static constexpr std::string_view kPairs[] = {"&&", "||", "==", "!=", "<=", ">=", "<<", ">>"};
            ++pos_;
            for (auto pair : kPairs)
                if (text_.substr(start, 2) == pair) pos_ = start + 2;
        }
        token_ = text_.substr(start, pos_ - start);
    }
    bool accept(std::string_view t) {
        if (token_ != t) return false;
        next();
        return true;
    }

    // Both branches are read whatever the test gives, because their tokens must be consumed. With
    // an unknown test the result is still known when both branches agree: "FOO ? 1 : 1" is 1.
    Number conditional() {
        Number test = logicalOr();
        if (!accept("?")) return test;
        Number a = conditional();
        if (!accept(":")) ok_ = false;
        Number b = conditional();
        if (!test) return a && b && *a == *b ? a : Number();
        return *test ? a : b;
    }
    // The right side is read even when the left is already true. With FOO unknown, "FOO || 1" is 1
    // and "FOO || 0" stays unknown.
    Number logicalOr() {
        Number v = logicalAnd();
        while (accept("||")) {
            Number r = logicalAnd();
            if ((v && *v) || (r && *r)) v = 1;
            else if (v && r) v = 0;
            else v.reset();
        }
        return v;
    }
    // A known 0 on either side settles it: "FOO && defined __cplusplus" is 0 even with FOO
    // unknown.
    Number logicalAnd() {
        Number v = binary(0);
        while (accept("&&")) {
            Number r = binary(0);
            if ((v && !*v) || (r && !*r)) v = 0;
            else if (v && r) v = 1;
            else v.reset();
        }
        return v;
    }
    // Levels from | down to * / %.
    Number binary(int level) {
        static constexpr std::string_view kLevels[][4] = {
            {"|"}, {"^"}, {"&"}, {"==", "!="}, {"<", ">", "<=", ">="}, {"<<", ">>"}, {"+", "-"}, {"*", "/", "%"},
        };
        // Past the last row of the table, operands are read by unary().
        if (level == 8) return unary();
        // Operands come from the next tighter level, so "1 + 2 * 3" adds 1 and 6. The loop below
        // groups from the left: "8 - 2 - 1" is 6, then 5.
        Number v = binary(level + 1);
        for (;;) {
            std::string_view op;
            for (auto candidate : kLevels[level])
                if (!candidate.empty() && token_ == candidate) op = candidate;
            if (op.empty()) return v;
            next();
            Number r = binary(level + 1);
            // One unknown operand makes the result unknown, even in "FOO * 0". The loop goes on so
            // that the rest of the level is still consumed.
            if (!v || !r) {
                v.reset();
                continue;
            }
            long long a = *v, b = *r;
            // Shift counts outside 0 to 62 and a zero divisor give no value; the zero test has to
            // stay ahead of the last branch, which does both "/" and "%".
            if (op == "|") v = a | b;
            else if (op == "^") v = a ^ b;
            else if (op == "&") v = a & b;
            else if (op == "==") v = a == b;
            else if (op == "!=") v = a != b;
            else if (op == "<") v = a < b;
            else if (op == ">") v = a > b;
            else if (op == "<=") v = a <= b;
            else if (op == ">=") v = a >= b;
            else if (op == "<<") v = b >= 0 && b < 63 ? Number(a << b) : Number();
            else if (op == ">>") v = b >= 0 && b < 63 ? Number(a >> b) : Number();
            else if (op == "+") v = a + b;
            else if (op == "-") v = a - b;
            else if (op == "*") v = a * b;
            else if (b == 0) v.reset();
            else v = op == "/" ? a / b : a % b;
        }
    }
    // Calls itself for the operand, so signs can be stacked as in "!!FOO". It binds tighter than
    // the binary levels: "!a == b" compares !a with b.
    Number unary() {
        if (accept("!")) {
            Number v = unary();
            return v ? Number(!*v) : v;
        }
        if (accept("-")) {
            Number v = unary();
            return v ? Number(-*v) : v;
        }
        if (accept("~")) {
            Number v = unary();
            return v ? Number(~*v) : v;
        }
        if (accept("+")) return unary();
        return primary();
    }
    Number primary() {
        if (accept("(")) {
            Number v = conditional();
            if (!accept(")")) ok_ = false;
            return v;
        }
        if (token_.empty()) {
            ok_ = false;
            return {};
        }
        // Kept because next() overwrites token_; the view stays good, as it points into text_.
        std::string_view word = token_;
        next();
        if (word[0] >= '0' && word[0] <= '9') {
            // Suffixes go before the conversion, as strtoll would stop at them: "200809L" becomes
            // 200809. Base 0 also reads hexadecimal and octal. A word with anything else left
            // over, such as "4x", has no known value but is no syntax error.
            std::string digits(word);
            while (!digits.empty() && (digits.back() == 'L' || digits.back() == 'l' || digits.back() == 'U' ||
                                       digits.back() == 'u'))
                digits.pop_back();
            char* end = nullptr;
            long long v = std::strtoll(digits.c_str(), &end, 0);
            if (digits.empty() || *end != '\0') return {};
            return v;
        }
        // A character that starts no operand, such as a stray ")" or a quote, spoils the whole
        // condition.
        if (!isIdentStart(word[0])) {
            ok_ = false;
            return {};
        }
        // Has to come before the test for a function-like macro, or "defined (X)" would be skipped
        // as a call. The name goes to defined_ and not to lookup_, since a macro defined as 0 is
        // still defined.
        if (word == "defined") {
            bool parenthesised = accept("(");
            std::string_view name = token_;
            if (name.empty() || !isIdentStart(name[0])) {
                ok_ = false;
                return {};
            }
            next();
            if (parenthesised && !accept(")")) ok_ = false;
            std::optional<bool> d = defined_(name);
            return d ? Number(*d) : Number();
        }
        if (token_ == "(") {
            // A function-like macro (__GNUC_PREREQ (4, 8)): its value is not known.
            int depth = 0;
            // The arguments are skipped without parsing, since no grammar level accepts a comma.
            // The body runs once before the test because depth starts at 0; the end of the text
            // also stops it.
            do {
                if (token_ == "(") ++depth;
                else if (token_ == ")") --depth;
                next();
            } while (depth > 0 && !token_.empty());
            return {};
        }
        return lookup_(word);
    }

    std::string_view text_;
    // Index just past token_, where next() goes on.
    std::size_t pos_ = 0;
    std::string_view token_;
    // Once false it stays false; parsing runs on and parse() reports it at the end.
    bool ok_ = true;
    Number (*lookup_)(std::string_view);
    std::optional<bool> (*defined_)(std::string_view);
};

}  // namespace

std::optional<bool> PreprocessorCondition::isDefined(std::string_view name) {
    for (const auto& m : kGnuSource)
        if (m.name == name) return true;
    for (auto n : kNeverDefined)
        if (n == name) return false;
    for (const auto& m : kMachine)
        if (m.name == name) return m.defined;
    // The other __USE_ names are what <features.h> sets; it sets none but
    // the above, or those that hang on the compiler's options or the machine.
    static constexpr std::string_view kOpen[] = {"__USE_FORTIFY_LEVEL", "__USE_EXTERN_INLINES", "__USE_FILE_OFFSET64",
                                                 "__USE_TIME_BITS64"};
    // Must precede the prefix rule below, which would call these four undefined and make
    // conditions on them False.
    for (auto n : kOpen)
        if (n == name) return std::nullopt;
    if (name.substr(0, 6) == "__USE_") return false;
    return std::nullopt;
}

std::optional<long long> PreprocessorCondition::known(std::string_view name) {
    // Searched before isDefined(), which could only tell that the name is defined and would lose
    // values such as 700 for _XOPEN_SOURCE.
    for (const auto& m : kGnuSource)
        if (m.name == name) return m.value;
    std::optional<bool> d = isDefined(name);
    if (d && *d) return 1;  // a machine's macro
    if (d) return 0;        // an undefined name counts as 0
    return std::nullopt;
}

PreprocessorCondition::Value PreprocessorCondition::ofIf(std::string_view expression) {
    Number v;
    Evaluator e(expression, &known, &isDefined);
    // Both tests are needed: a failed parse may leave a number in v, and a good one may leave it
    // empty.
    if (!e.parse(v) || !v) return Value::Unknown;
    return *v ? Value::True : Value::False;
}

// The name must come without blanks around it, as the tables compare whole names: "__USE_GNU" with
// a trailing blank would miss its row and fall to the prefix rule as undefined.
PreprocessorCondition::Value PreprocessorCondition::ofDefined(std::string_view name) {
    std::optional<bool> d = isDefined(name);
    if (!d) return Value::Unknown;
    return *d ? Value::True : Value::False;
}
