/*
 * Answers the two informational options with ready text, scanning the arguments from left to right
 * and stopping at the first match. It runs before a QApplication exists, so nothing here may need
 * one.
 */
#include "CommandLine.h"

#include "ConnectionSetting.h"

namespace {

QString helpText()
{
    // Both places are filled by one arg call, so a "%1" or "%2" inside the path is not replaced in
    // turn.
    return QStringLiteral(
               "Uso: Velunda [--help | --version]\n"
               "\n"
               "Consulta o horário das aulas no banco de dados da escola, imprime a folha de ponto dos professores\n"
               "e exporta as aulas.\n"
               "\n"
               "A conexão com o banco de dados, a configuração ConnectionString, é lida ao iniciar, da primeira\n"
               "destas fontes que existir:\n"
               "  1. a variável de ambiente %1, se definida e não vazia;\n"
               "  2. a chave ConnectionString da seção [General] de $XDG_CONFIG_HOME/velunda/velunda.ini\n"
               "     (sem XDG_CONFIG_HOME, ~/.config/velunda/velunda.ini; neste ambiente, %2);\n"
               "  3. sem a variável e sem o arquivo, a escola de demonstração embutida, criada na primeira vez em\n"
               "     $XDG_DATA_HOME/velunda/demo.sqlite (sem XDG_DATA_HOME, ~/.local/share/velunda/demo.sqlite).\n"
               "\n"
               "  --help     mostra este texto e sai\n"
               "  --version  mostra a versão e sai\n")
        .arg(QLatin1String(connectionSettingVariable), connectionSettingFile());
}

}  // namespace

std::optional<QString> commandLineAnswer(const QStringList& arguments)
{
    // Skips the program's own name; an empty list gives no pass. The comparison is exact, so
    // "--Help" falls through to nullopt.
    for (const QString& argument : arguments.mid(1)) {
        if (argument == QLatin1String("--help"))
            return helpText();
        if (argument == QLatin1String("--version"))
            return QStringLiteral("Velunda " VELUNDA_VERSION "\n");
    }
    return std::nullopt;
}
