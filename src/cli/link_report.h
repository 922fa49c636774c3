#pragma once
// The link check's report for scripts: CSV (RFC 4180: fields quoted when
// they hold a comma, a quote or a line end, lines ended by CR LF), UTF-8,
// a header line, then one line per checked entry in store order.
#include "cli/link_check.h"
#include "store/tsm.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTextStream>

QByteArray linkReport(const TSM& store, const std::vector<CheckedLink>& links);

// The `dead` column's key: "confirmed", "suspect", or empty.
QString deadKey(DeadState dead);

// One line of such a report, CR LF included.
QByteArray csvLine(const QStringList& fields);

// Hands a report to where --report names: "-" is standard output, else the
// file, replaced whole or not at all. False, with the reason on err, when
// the file cannot be written.
bool deliverReport(const QString& reportFile, const QByteArray& report, QTextStream& out, QTextStream& err);
