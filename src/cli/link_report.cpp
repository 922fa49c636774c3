#include "cli/link_report.h"

#include <QSaveFile>

namespace {

QByteArray csvField(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    if (!bytes.contains(',') && !bytes.contains('"') && !bytes.contains('\r') && !bytes.contains('\n'))
        return bytes;
    bytes.replace("\"", "\"\"");
    return '"' + bytes + '"';
}

}  // namespace

QByteArray linkReport(const TSM& store, const std::vector<CheckedLink>& links)
{
    QByteArray csv = "title,url,folder,updated,status,method,location,ms\r\n";
    for (const CheckedLink& link : links) {
        const QStringList fields = {
            store.field(link.entry, field::Title),
            store.field(link.entry, field::Url),
            store.field(link.entry, field::Folder),
            store.field(link.entry, field::Updated),
            link.status > 0 ? QString::number(link.status) : QString(),
            link.viaGet ? QStringLiteral("GET") : QStringLiteral("HEAD"),
            link.location,
            QString::number(link.ms),
        };
        csv += csvLine(fields);
    }
    return csv;
}

QByteArray csvLine(const QStringList& fields)
{
    QByteArray line;
    for (qsizetype f = 0; f < fields.size(); ++f) {
        if (f > 0)
            line += ',';
        line += csvField(fields[f]);
    }
    return line + "\r\n";
}

bool writeLinkReport(const QString& path, const QByteArray& report, QString& error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(report) != report.size() || !file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}
