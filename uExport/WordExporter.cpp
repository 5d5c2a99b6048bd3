#include "WordExporter.h"

#include "Error.h"

class WordExporter::WordApp {};

WordExporter::WordExporter() = default;
WordExporter::~WordExporter() = default;

void WordExporter::paraWord(Dataset&, const ChosenFields&, const QString&, bool)
{
    throw Error(QStringLiteral("A exportação para o Word ainda não está pronta."));
}
