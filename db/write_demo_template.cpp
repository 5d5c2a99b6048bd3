// Writes the built-in demo school at build time:
//   velunda-write-demo-template FILE
#include "DemoSchool.h"
#include "DemoSchoolTemplate.h"
#include "Error.h"

#include <cstdio>

// The exit status tells the caller the outcome: 2 for a wrong argument count, before anything is
// written, 1 when writing throws Error, 0 on success.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: velunda-write-demo-template FILE\n");
        return 2;
    }
    DemoSchoolOptions options;
    options.currentYear = demoTemplateYear;
    try {
        writeDemoSchool(QString::fromLocal8Bit(argv[1]), options);
    } catch (const Error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
