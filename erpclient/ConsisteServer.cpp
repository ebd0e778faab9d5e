/*
 * Checks server answers and branch codes on behalf of screens, which are stopped by an exception
 * when a check fails. With reporting on, the message box comes first and MensErro itself throws
 * the silent Abort.
 */
#include "erpclient/Consiste.h"
#include "erpclient/ServerError.h"
#include "erpclient/TADOIBQuery.h"
#include "platform/data/Abort.h"

namespace erpclient {

platform::data::DataPacket CheckResultServ(const QVariant& answer, bool report, int)
{
    if (isServerError(answer)) {
        if (report)
            MensErro(answer.value<ServerError>().message, true);
        // Reached only without reporting, since MensErro called with true has already thrown.
        throw platform::Abort{};
    }
    if (answer.metaType() != QMetaType::fromType<platform::data::DataPacket>())
        throw platform::Error(QStringLiteral(
            "Resposta inesperada do servidor de aplicação: era esperado um pacote de dados."));
    return answer.value<platform::data::DataPacket>();
}

bool ValidaFilial(const QString& code, bool report)
{
    TADOIBQuery qryFilial(QStringLiteral("qryValidaFilial"));
    qryFilial.SQL = {QStringLiteral("SELECT IDATIVO FROM FILIAL WHERE CDFILIAL = :P_CDFILIAL")};
    qryFilial.ParamByName(QStringLiteral("P_CDFILIAL")).setAsString(code);
    qryFilial.Open();
    QString refusal;
    // The empty result is tested first because IDATIVO can be read only from a row. Only the value
    // "N" refuses a branch found, so a null or another value passes.
    if (qryFilial.IsEmpty())
        refusal = QStringLiteral("Filial %1 não cadastrada.").arg(code);
    else if (qryFilial.FieldByName(QStringLiteral("IDATIVO")).asString() == QLatin1String("N"))
        refusal = QStringLiteral("Filial %1 inativa.").arg(code);
    else
        return true;
    if (report)
        MensErro(refusal, true);
    return false;
}

} // namespace erpclient
