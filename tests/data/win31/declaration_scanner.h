// Finds the functions a C++ header declares at file scope (or inside an
// extern "C" block) and the number of parameters of each: enough to compare
// the platform layer's signatures with the descriptions of the database.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct DeclaredFunction {
    std::string name;
    int parameterCount = 0;  // "(void)" and "()" count 0, "..." counts 1
    bool operator==(const DeclaredFunction&) const = default;
};

// Declarations and inline definitions, in the order met. Comments, string
// literals and preprocessor lines are skipped; names declared inside a
// namespace, class, struct or function body are not reported.
std::vector<DeclaredFunction> scanDeclarations(std::string_view header);

// Parameters of a prototype's parameter list text (without its parentheses),
// counting only commas outside nested brackets.
int countParameters(std::string_view list);
