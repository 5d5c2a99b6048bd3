// The Word export of a build made without LibreOffice's SDK: it only reports that.
#include "WordExporter.h"

#include "Error.h"

class WordExporter::WordApp {};

WordExporter::WordExporter() = default;
WordExporter::~WordExporter() = default;

void WordExporter::paraWord(Dataset&, const ChosenFields&, const QString&, bool)
{
    throw Error(QStringLiteral("A exportação para o Word não está disponível: este programa foi compilado sem o SDK "
                               "do LibreOffice (pacote libreoffice-dev)."));
}
