/*
 * Merges one set of import tallies into another, summing the numbers and joining the message
 * lists.
 */
#include "import_counts.h"

// Each field is merged by hand, so a counter added to the struct needs a line here or its share
// from `o` is lost.
void ImportCounts::add(const ImportCounts& o) {
    pagesRead += o.pagesRead;
    pagesUnreadable += o.pagesUnreadable;
    aliasPages += o.aliasPages;
    pagesWithoutPrototypes += o.pagesWithoutPrototypes;
    declarations += o.declarations;
    notFunctions += o.notFunctions;
    functionsDeclared += o.functionsDeclared;
    functionsImported += o.functionsImported;
    repeatedInPage += o.repeatedInPage;
    repeatedAcrossPages += o.repeatedAcrossPages;
    untypedMacros += o.untypedMacros;
    fixedArgumentForms += o.fixedArgumentForms;
    notCPages += o.notCPages;
    functionLikeDefines += o.functionLikeDefines;
    complexDeclarators += o.complexDeclarators;
    unbalanced += o.unbalanced;
    variadic += o.variadic;
    functionPointerParameters += o.functionPointerParameters;
    restrictDropped += o.restrictDropped;
    arraysAdjusted += o.arraysAdjusted;
    unnamedParameters += o.unnamedParameters;
    untypedArguments += o.untypedArguments;
    systemCalls += o.systemCalls;
    wrappersPreferred += o.wrappersPreferred;
    notBuilding += o.notBuilding;
    alternativesDropped += o.alternativesDropped;
    tooLong += o.tooLong;
    // The counts that are part of another stay so when summed: 2 of 3 described plus 1 of 2 gives
    // 3 of 5.
    withParameters += o.withParameters;
    withDescribedParameter += o.withDescribedParameter;
    withAllParametersDescribed += o.withAllParametersDescribed;
    onPagesListingConstants += o.onPagesListingConstants;
    withAlternatives += o.withAlternatives;
    // Messages are appended after those already held, repeats included, so their order follows the
    // order of the add calls. `o` must be another object, since a vector cannot insert a range of
    // its own elements.
    problems.insert(problems.end(), o.problems.begin(), o.problems.end());
    failures.insert(failures.end(), o.failures.begin(), o.failures.end());
}
