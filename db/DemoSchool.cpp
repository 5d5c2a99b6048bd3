#include "DemoSchool.h"

#include "Error.h"

QString ensureDemoSchool()
{
    throw Error(QStringLiteral("A escola de demonstração ainda não está disponível."));
}

void writeDemoSchool(const QString&, const DemoSchoolOptions&)
{
    throw Error(QStringLiteral("A escola de demonstração ainda não está disponível."));
}
