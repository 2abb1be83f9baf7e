#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>

namespace tolka {

class UserInterface;

// Why a file could not be put on disk: the system's error number and the file concerned.
struct FileFailure {
    int code = 0;
    QString path;

    bool failed() const { return code != 0; }
    // The medium is full (or the quota reached): the one failure that more room would cure.
    bool no_room() const;
};

// French description of a system error number.
QString file_error_description(int code);
// "Erreur n° <code> : <description>" and the file's name on a second line.
QString file_failure_text(const FileFailure& failure);

// The calls that put a staged file on disk: write all the bytes, sync them, give the file
// its final name (replacing what held it). Each returns false with errno set. Tests install
// others (ScopedFileOps) to fail part-way through a file.
class FileOps {
public:
    virtual ~FileOps() = default;
    virtual bool write(int fd, const char* data, qint64 size);
    virtual bool sync(int fd);
    virtual bool replace(const QString& from, const QString& to);
};

// Replaces the calls for its lifetime (tests only).
class ScopedFileOps {
public:
    explicit ScopedFileOps(FileOps& ops);
    ~ScopedFileOps();
    ScopedFileOps(const ScopedFileOps&) = delete;
    ScopedFileOps& operator=(const ScopedFileOps&) = delete;

private:
    FileOps* m_previous;
};

// A file written under a temporary name beside its final one (same folder, so the same
// filesystem) and given the final name only once every byte is written and synced: until
// then, and after any failure, whatever bears the final name stays as it was, and the
// temporary file is removed on every path but a commit.
//
// Bytes of our own go through write(); a library that writes a file itself is given
// reserve()'s path, and the result is committed with the same checks.
class StagedFile {
public:
    explicit StagedFile(QString path);
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // Creates the temporary file, open for write().
    bool open();
    bool write(QByteArrayView bytes);
    // Creates the temporary file empty and closed, and returns its path for a library to
    // write (empty on failure).
    QString reserve();
    // Syncs and closes the temporary file, every step checked; it keeps its temporary name.
    bool finish();
    // finish(), then the file takes its final name.
    bool commit();
    // Removes the temporary file (also done by the destructor unless committed).
    void discard();

    // Gives the file another final name (in the same folder) before it is committed.
    void set_path(const QString& path) { m_path = path; }
    const QString& path() const { return m_path; }
    const QString& temp_path() const { return m_temp; }
    qint64 size() const { return m_size; }
    bool committed() const { return m_committed; }
    const FileFailure& failure() const { return m_failure; }

private:
    bool fail(const QString& path);

    QString m_path;
    QString m_temp;
    int m_fd = -1;
    qint64 m_size = 0;
    bool m_finished = false;
    bool m_committed = false;
    FileFailure m_failure;
};

// A temporary name beside `path` (same folder) that no other file is likely to bear:
// ".NAME.XXXXXXXX.tmp", which staged_final_name recognises.
QString staged_temp_path(const QString& path);

// The name of the file that the temporary file `file_name` stood for (".NAME.XXXXXXXX.tmp"
// gives "NAME"), or an empty text for any other name: how a later run finds what an
// interrupted one left.
QString staged_final_name(const QString& file_name);

// Writes `content` as the file at `path` through a StagedFile. A failure is reported with
// "Erreur n° <code> : ..." naming the file (a file failure: the CLI exits 3); returns false.
bool write_generated_file(UserInterface& ui, const QString& path, QByteArrayView content);

// The same for a file that a library writes itself (a workbook, a PDF): `produce` is given the
// temporary path beside `path` to write, and returns nullopt once it has, or the French reason
// it could not. Then the file is committed with the same checks. Any failure is reported once
// naming the file (a file failure); the earlier file stays as it was. Returns false then.
bool write_generated_file_with(UserInterface& ui, const QString& path,
                               const std::function<std::optional<QString>(const QString& temp_path)>& produce);

} // namespace tolka
