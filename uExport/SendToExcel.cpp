#include "SendToExcel.h"

#include "Error.h"

void sendToExcel(Dataset&, const ChosenFields&, const QString&, ExportProgress&, const ReplaceQuestion&)
{
    throw Error(QStringLiteral("A exportação para Excel ainda não está disponível."));
}
