#include "YtDlpTree.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <sys/stat.h>
#include <unistd.h>

namespace burb {

namespace {

// Unpacks argv[1] into a folder of argv[2] named by the SHA-256 of the bytes
// it read (so a file replaced meanwhile cannot lend its name), compiles it,
// and renames it into place whole. Keeps the newest two trees: a yt-dlp
// still running from the one before goes on importing from it.
const char *const unpackScript = R"PY(
import compileall, hashlib, io, os, shutil, sys, tempfile, zipfile
source, cache = sys.argv[1], sys.argv[2]
with open(source, 'rb') as f:
    data = f.read()
key = hashlib.sha256(data).hexdigest()
final = os.path.join(cache, key)
os.makedirs(cache, mode=0o700, exist_ok=True)
if not os.path.isfile(os.path.join(final, '__main__.py')):
    work = tempfile.mkdtemp(prefix='.unpack-', dir=cache)
    try:
        zipfile.ZipFile(io.BytesIO(data)).extractall(work)
        if not os.path.isfile(os.path.join(work, '__main__.py')):
            sys.exit(3)
        if not compileall.compile_dir(work, quiet=2):
            sys.exit(4)
        os.rename(work, final)
    finally:
        shutil.rmtree(work, ignore_errors=True)
trees = [os.path.join(cache, n) for n in os.listdir(cache) if len(n) == 64]
trees.sort(key=lambda p: os.stat(p).st_mtime, reverse=True)
for old in [t for t in trees if t != final][1:]:
    shutil.rmtree(old, ignore_errors=True)
)PY";

// "#!/usr/bin/env python3" → /usr/bin/env, [python3]; none for no such line.
std::optional<YtDlpTree::Launch> interpreterOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray first = file.readLine(4096);
    if (!first.startsWith("#!"))
        return std::nullopt;
    const QStringList words = QString::fromLocal8Bit(first.mid(2)).simplified().split(QLatin1Char(' '));
    if (words.isEmpty() || !QFileInfo(words.first()).isAbsolute())
        return std::nullopt;
    return YtDlpTree::Launch{words.first(), words.mid(1)};
}

} // namespace

YtDlpTree::YtDlpTree(QString folder, QObject *parent) : QObject(parent), m_folder(std::move(folder)) { }

YtDlpTree::~YtDlpTree()
{
    if (m_unpacking) {
        m_unpacking->disconnect(this);
        m_unpacking->kill();
        m_unpacking->waitForFinished(2000);
    }
}

bool YtDlpTree::isZipProgram(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.peek(2).startsWith("#!"))
        return false;
    // The zip's directory ends within its last 64 KiB (its comment's limit).
    const qint64 tail = std::min<qint64>(file.size(), 65536 + 22);
    return file.seek(file.size() - tail) && file.read(tail).contains(QByteArrayLiteral("PK\x05\x06"));
}

QString YtDlpTree::digestOf(const QString &path) const
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    const qint64 modifiedMs = qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
    Identity &known = m_known[path];
    if (known.size == qint64(info.st_size) && known.modifiedMs == modifiedMs && known.inode == quint64(info.st_ino))
        return known.sha256;
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return {};
    known = {qint64(info.st_size), modifiedMs, quint64(info.st_ino), QString::fromLatin1(hash.result().toHex())};
    return known.sha256;
}

// Only a folder of ours that no one else may write holds code we run.
bool YtDlpTree::trusted(const QString &folder) const
{
    const QFileInfo info(folder);
    return info.isDir() && info.ownerId() == ::getuid()
        && !(info.permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther));
}

YtDlpTree::Launch YtDlpTree::launch(const QString &ytdlp) const
{
    const Launch own{ytdlp, {}};
    if (m_folder.isEmpty() || !trusted(m_folder))
        return own;
    const QString digest = digestOf(ytdlp);
    const QString tree = m_folder + QLatin1Char('/') + digest;
    const QString main = tree + QStringLiteral("/__main__.py");
    if (digest.isEmpty() || !trusted(tree) || !QFileInfo(main).isFile())
        return own;
    const auto interpreter = interpreterOf(ytdlp);
    if (!interpreter)
        return own;
    return {interpreter->program, interpreter->leading + QStringList{main}};
}

void YtDlpTree::prepare(const QString &ytdlp, const QProcessEnvironment &environment)
{
    if (m_folder.isEmpty() || m_unpacking || launch(ytdlp).program != ytdlp || !isZipProgram(ytdlp))
        return;
    const auto interpreter = interpreterOf(ytdlp);
    if (!interpreter)
        return;
    if (!QDir().mkpath(m_folder)
        || !QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)
        || !trusted(m_folder))
        return;
    m_unpacking = new QProcess(this);
    m_unpacking->setProcessEnvironment(environment);
    m_unpacking->setProcessChannelMode(QProcess::MergedChannels);
    m_unpacking->setStandardOutputFile(QProcess::nullDevice());
    connect(m_unpacking, &QProcess::finished, this, [this, ytdlp] {
        m_unpacking->deleteLater();
        m_unpacking = nullptr;
        emit prepared(ytdlp);
    });
    connect(m_unpacking, &QProcess::errorOccurred, this, [this, ytdlp](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        m_unpacking->deleteLater();
        m_unpacking = nullptr;
        emit prepared(ytdlp);
    });
    m_unpacking->start(interpreter->program,
        interpreter->leading + QStringList{QStringLiteral("-c"), QString::fromLatin1(unpackScript), ytdlp, m_folder});
}

} // namespace burb
