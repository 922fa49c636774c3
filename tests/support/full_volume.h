#pragma once
// A small tmpfs mounted over a folder for one test and filled to its last
// page, so that every write into it fails as on a full disk. Mounting needs
// root; mounted() tells whether it was done.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/mount.h>
#include <unistd.h>

class FullVolume {
public:
    // Mounts the volume at folder, empty; lay out what it should hold,
    // then fill().
    explicit FullVolume(const QString& folder) : folder_(folder)
    {
        mounted_ = geteuid() == 0 &&
                   ::mount("tmpfs", folder.toLocal8Bit().constData(), "tmpfs", 0, "size=256k") == 0;
    }
    ~FullVolume()
    {
        if (mounted_)
            ::umount(folder_.toLocal8Bit().constData());
    }
    FullVolume(const FullVolume&) = delete;
    FullVolume& operator=(const FullVolume&) = delete;

    bool mounted() const { return mounted_; }

    // Takes every free page with one hidden file, ".filler", which a scan
    // of the folder passes over.
    void fill() const
    {
        QFile filler(folder_ + QStringLiteral("/.filler"));
        if (!filler.open(QIODevice::WriteOnly))
            return;
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }

private:
    QString folder_;
    bool mounted_ = false;
};
