#pragma once
// The link check's report for scripts: CSV (RFC 4180: fields quoted when
// they hold a comma, a quote or a line end, lines ended by CR LF), UTF-8,
// a header line, then one line per checked entry in store order.
#include "cli/link_check.h"
#include "store/tsm.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

QByteArray linkReport(const TSM& store, const std::vector<CheckedLink>& links);

// One line of such a report, CR LF included.
QByteArray csvLine(const QStringList& fields);

// Replaces path whole or not at all; false with the reason when it cannot.
bool writeLinkReport(const QString& path, const QByteArray& report, QString& error);
