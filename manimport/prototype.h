// One C function prototype as a manual page's SYNOPSIS writes it, taken
// apart into its return type, name and parameters.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct PrototypeParameter {
    std::string type;  // as a cast would write it: "const char *", "void (*)(int)"
    std::string name;  // empty when the prototype gives none
    bool operator==(const PrototypeParameter&) const = default;
};

struct Prototype {
    std::string returnType;
    std::string name;
    std::vector<PrototypeParameter> parameters;
    // What the reading had to change or accept, for the importer's counts.
    bool variadic = false;           // ends in "...", kept as a parameter "..."
    bool functionPointer = false;    // a parameter is a pointer to a function
    bool restrictDropped = false;    // "restrict" qualifiers were left out
    bool arrayAdjusted = false;      // an array parameter became a pointer
    bool unnamedParameter = false;   // a parameter has a type only
    bool untypedArgument = false;    // a macro's argument has a name only: isgreater(x, y)
    // A system call made through syscall(SYS_name, ...): the name is the
    // system call's, the first parameter its number ("long", "SYS_name").
    bool systemCall = false;
};

enum class PrototypeStatus {
    Ok,
    NotAFunction,       // a declaration without a parameter list, a typedef, a macro call
    UntypedArguments,   // a function-like macro: a parameter without a type (offsetof(type, member))
    FixedArgument,      // a form with a constant in an argument's place: syscall(SYS_x, ...), ioctl requests
    ComplexDeclarator,  // a function returning a function pointer and the like
    Unbalanced,         // brackets that do not pair up
};

const char* prototypeStatusName(PrototypeStatus status);

// Reads one declaration (its trailing ';' optional; comments allowed).
PrototypeStatus parsePrototype(std::string_view text, Prototype& out);
