// libFuzzer target for the Access reader: any input either reads or is refused with an
// AccessError, never a crash, a hang or a read outside what the file holds. Built only with
// -DTOLKA_FUZZ=ON and clang (see the README).

#include "legacy/access_reader.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace {

QString input_path()
{
    // One file per process (-jobs runs several), in memory when /dev/shm exists.
    const QString dir = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    return QStringLiteral("%1/tolka-fuzz-%2.mdb").arg(dir).arg(getpid());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString path = input_path();
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    try {
        tolka::AccessFile access(path);
        for (const QString& name : access.tables()) {
            try {
                const auto table = access.open_table(name);
                // A damaged table may declare many rows: reading stops at a bound, as the
                // import stops at the first refused value.
                for (int rows = 0; rows < 2000 && table->next(); ++rows)
                    for (int c = 0; c < table->columns().size(); ++c) {
                        (void)table->is_empty(c);
                        (void)table->number(c);
                        (void)table->utf8(c);
                        (void)table->text_changed(c);
                    }
            } catch (const tolka::AccessError&) {
            }
        }
    } catch (const tolka::AccessError&) {
    }
    return 0;
}
