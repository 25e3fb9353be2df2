#pragma once

#include "platform/Host.h"
#include "services/SystemGateway.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QString>

namespace vantermoor {

// The "--diagnostics" report: what this Mac supports, asked of the same services the application
// uses, as one JSON object. It builds its own gateway and display-mode service and reads no
// preferences, starts no application object beyond the core one, takes no lock and writes no
// file. With `testAwake` it also takes and gives back the keep-awake assertion. Every probe that
// fails contributes its failure's description; nothing stops the report. A keep-awake assertion
// it took is released before it ends, whatever failed.
QCoro::Task<QJsonObject> diagnosticsReport(platform::Host &host, bool testAwake, SystemGatewayOptions options = {});

// A setting's value as the report writes it: "true" or "false", or a level as the shortest
// decimal text that reads back as the same number, always with a fractional part ("1.0").
QString reportText(const SettingValue &value);

// The report as printed: pretty-printed with its keys sorted at every level, one line end after.
QByteArray reportDocument(const QJsonObject &report);

} // namespace vantermoor
