/*
 * Opens a file with the desktop's default program and turns a refusal into a code and a French
 * sentence. On Windows a single ShellExecuteW call gives the verdict. Elsewhere two processes are
 * forked: the opener itself, and a helper between it and the caller that polls it for a limited
 * time and passes the result on as its own exit status. The caller waits for the helper alone, so
 * the opener is not its child to reap, and the call blocks for up to about wait_ms.
 */
#include "core/desktop_open.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After windows.h, whose declarations it uses.
#include <shellapi.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#endif

namespace tolka {

QString default_opener()
{
#if defined(Q_OS_MACOS)
    return QStringLiteral("open");
#else
    return QStringLiteral("xdg-open");
#endif
}

#ifdef Q_OS_WIN

namespace {

QString shell_error_description(int code)
{
    switch (code) {
    case 0:
    case SE_ERR_OOM: return QStringLiteral("Mémoire insuffisante pour ouvrir la page.");
    case SE_ERR_FNF: return QStringLiteral("Le fichier est introuvable.");
    case SE_ERR_PNF: return QStringLiteral("Le chemin du fichier est introuvable.");
    case SE_ERR_ACCESSDENIED: return QStringLiteral("Accès refusé.");
    case SE_ERR_SHARE: return QStringLiteral("Le fichier est utilisé par un autre programme.");
    case SE_ERR_ASSOCINCOMPLETE:
    case SE_ERR_NOASSOC: return QStringLiteral("Aucun programme n'est associé à ce type de fichier.");
    case SE_ERR_DDETIMEOUT:
    case SE_ERR_DDEFAIL:
    case SE_ERR_DDEBUSY: return QStringLiteral("Le navigateur n'a pas répondu.");
    case SE_ERR_DLLNOTFOUND: return QStringLiteral("Une bibliothèque nécessaire est introuvable.");
    default: return QStringLiteral("Le shell n'a pas pu ouvrir la page.");
    }
}

} // namespace

std::optional<OpenFailure> open_with_desktop(const QString& path, const QString& opener, int wait_ms)
{
    (void)opener;
    (void)wait_ms;
    // Named locals, because utf16() points into the strings, which must outlive the call.
    const QString file = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    const QString folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath()) + QLatin1Char('\\');
    const auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", reinterpret_cast<LPCWSTR>(file.utf16()),
                                                                nullptr, reinterpret_cast<LPCWSTR>(folder.utf16()),
                                                                SW_SHOWNORMAL));
    // ShellExecuteW returns a value above 32 on success and an error code otherwise; 31,
    // SE_ERR_NOASSOC, means that no program is associated.
    if (result > 32)
        return std::nullopt;
    return OpenFailure{int(result), shell_error_description(int(result))};
}

#else

namespace {

// Exit status of the helper when the opener could not be started at all.
constexpr int k_not_started = 127;
// Used when there is no exit status to pass on, such as for an opener killed by a signal;
// opener_failure gives it the general text.
constexpr int k_no_status = 125;

OpenFailure opener_failure(int status, const QString& opener)
{
    switch (status) {
    case 2: return {ShellFileNotFound, QStringLiteral("Le fichier est introuvable.")};
    case k_not_started:
        return {ShellNoAssociation, QStringLiteral("Le programme d'ouverture %1 est introuvable.").arg(opener)};
    case 1: return {1, QStringLiteral("La commande d'ouverture est incorrecte.")};
    case 3: return {3, QStringLiteral("Un outil nécessaire à l'ouverture de la page est introuvable.")};
    case 4: return {4, QStringLiteral("Aucun programme n'a pu ouvrir la page.")};
    default: return {status, QStringLiteral("Le programme d'ouverture a échoué.")};
    }
}

void pause_ms(long ms)
{
    // 20 ms becomes 0 s and 20,000,000 ns. When a signal interrupts it, nanosleep stores the time
    // left in ts, and the loop sleeps for that.
    timespec ts{ms / 1000, (ms % 1000) * 1000 * 1000};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) { }
}

} // namespace

std::optional<OpenFailure> open_with_desktop(const QString& path, const QString& opener, int wait_ms)
{
    // Everything the children need is made before fork: after it, only calls that are safe
    // in a child of a threaded process.
    const QByteArray program = QFile::encodeName(opener);
    const QByteArray file = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    const int devnull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    const pid_t helper = fork();
    if (helper < 0) {
        if (devnull >= 0)
            ::close(devnull);
        return OpenFailure{ShellNoAssociation, QStringLiteral("Impossible de lancer le programme d'ouverture.")};
    }
    if (helper == 0) {
        // The helper starts the opener, gives its exit status within the wait, or 0 when it
        // is still running then; the opener, orphaned, is left to run.
        const pid_t child = fork();
        if (child == 0) {
            setsid();
            // devnull is close-on-exec but its copies are not, so the opener starts with these as
            // its standard streams and its output stays out of the caller's.
            if (devnull >= 0) {
                dup2(devnull, 0);
                dup2(devnull, 1);
                dup2(devnull, 2);
            }
            execlp(program.constData(), program.constData(), file.constData(), static_cast<char*>(nullptr));
            // Reached only when execlp fails. _exit skips the exit handlers and stdio buffers
            // inherited from the caller, which must not run or be flushed twice.
            _exit(k_not_started);
        }
        if (child < 0)
            _exit(k_not_started);
        constexpr long step = 20;
        // The first check comes at once, then one every 20 ms: 151 checks for 3000 ms. With 0
        // there is a single check.
        for (long waited = 0; waited <= wait_ms; waited += step) {
            int status = 0;
            if (waitpid(child, &status, WNOHANG) == child)
                _exit(WIFEXITED(status) ? WEXITSTATUS(status) : k_no_status);
            pause_ms(step);
        }
        _exit(0);
    }
    if (devnull >= 0)
        ::close(devnull);
    int status = 0;
    pid_t waited = 0;
    // A signal may interrupt the wait; giving up then would lose the verdict and leave the helper
    // unreaped.
    do {
        waited = waitpid(helper, &status, 0);
    } while (waited < 0 && errno == EINTR);
    const int code = waited == helper && WIFEXITED(status) ? WEXITSTATUS(status) : k_no_status;
    if (code == 0)
        return std::nullopt;
    return opener_failure(code, opener);
}

#endif

} // namespace tolka
