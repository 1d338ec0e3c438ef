// The update helper's copies and checks, then the installation of the checked copy.
#include "App/Helpers/UpdateHelper.hpp"

#include "App/Cups/Subprocess.hpp"
#include "OrlixCore/Update/AppManifest.hpp"
#include "OrlixCore/Update/UpdateCrypto.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <variant>
#include <vector>

namespace orlix::UpdateHelper {
namespace {

constexpr int installed = 0;
constexpr int failed = 1;
constexpr int badArguments = 2;
constexpr int refused = 3;

// A manifest is a few hundred bytes; anything far larger is not one.
constexpr std::int64_t manifestLimit = 64 * 1024;

std::string prefix() { return std::string(name) + ": "; }

// The whole content of the regular file at `path`, at most `limit` bytes, or why not. A symbolic
// link, a pipe or a device is refused before a byte is read, so nothing can hold the helper waiting;
// so is a file that is not the raising caller's own, so the helper reads nothing for them that they
// could not read themselves.
std::variant<std::string, std::string> readRegular(const std::string& path, std::int64_t limit,
                                                   std::optional<uid_t> owner) {
    using Result = std::variant<std::string, std::string>;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return Result(std::in_place_index<1>, "cannot open " + path + ": " + std::strerror(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Result(std::in_place_index<1>, path + " is not a regular file");
    }
    if (owner && st.st_uid != *owner) {
        ::close(fd);
        return Result(std::in_place_index<1>, path + " is not the caller's own file");
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int e = errno;
            ::close(fd);
            return Result(std::in_place_index<1>, "cannot read " + path + ": " + std::strerror(e));
        }
        if (n == 0) break;
        if (static_cast<std::int64_t>(bytes.size()) + n > limit) {
            ::close(fd);
            return Result(std::in_place_index<1>, path + " is too long");
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return Result(std::in_place_index<0>, std::move(bytes));
}

// Writes `bytes` to the new file `path` (mode 0600, never an existing one).
std::optional<std::string> writeNew(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return "cannot create " + path + ": " + std::strerror(errno);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int e = errno;
            ::close(fd);
            return "cannot write " + path + ": " + std::strerror(e);
        }
        done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) return "cannot write " + path + ": " + std::strerror(errno);
    return std::nullopt;
}

// A folder made for this run that only the helper's user can reach, removed with it.
class PrivateFolder {
public:
    explicit PrivateFolder(const std::string& root) {
        std::string pattern = root + "/zavren-orlix-update.XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~PrivateFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// One control field of the package, as dpkg-deb reads it; none when it cannot.
std::optional<std::string> field(const Tools& tools, const std::string& package, const char* name) {
    Subprocess::Request request;
    request.argv = {tools.packageTool, "--field", package, name};
    request.captureStdout = true;
    request.captureStderr = false;
    request.timeLimit = std::chrono::seconds(60);
    const auto outcome = Subprocess::run(request);
    if (!outcome.started || outcome.timedOut || outcome.exitCode != 0) return std::nullopt;
    std::string value = outcome.out;
    while (!value.empty() && (value.back() == '\n' || value.back() == ' ' || value.back() == '\t')) value.pop_back();
    return value;
}

struct Arguments {
    bool checkOnly = false;
    std::string package;
    std::string manifest;
    std::string signature;
};

std::variant<Arguments, std::string> parseArguments(std::span<const std::string> args) {
    Arguments a;
    std::size_t i = 0;
    if (i < args.size() && args[i] == "--check-only") {
        a.checkOnly = true;
        ++i;
    }
    if (args.size() - i != 3) return std::string("usage: ") + name + " [--check-only] PACKAGE MANIFEST SIGNATURE";
    for (std::size_t k = i; k < args.size(); ++k) {
        if (args[k].empty() || args[k].front() != '/') return "'" + args[k] + "' is not an absolute path";
    }
    a.package = args[i];
    a.manifest = args[i + 1];
    a.signature = args[i + 2];
    return a;
}

} // namespace

// Long on purpose: the helper runs as root, and its checks are read top to bottom in the one order
// they run (read once, signature, manifest, size and digest, version, then the copy's control fields,
// then the install), each refusing with its own message; kept in one place so a reviewer sees that no
// tool touches the package before the signature verifies.
int run(std::span<const std::string> args, const Trust& trust, const Tools& tools, std::ostream& out,
        std::ostream& err) {
    const auto parsed = parseArguments(args);
    if (const auto* text = std::get_if<std::string>(&parsed)) {
        err << prefix() << *text << "\n";
        return badArguments;
    }
    const Arguments& a = std::get<Arguments>(parsed);

    // Everything the checks look at is read once, into this process; what the caller can still change
    // on disk afterwards no longer matters.
    auto manifestRead = readRegular(a.manifest, manifestLimit, tools.caller);
    auto signatureRead = readRegular(a.signature, UpdateCrypto::signatureBytes, tools.caller);
    auto packageRead = readRegular(a.package, AppManifest::maxSize, tools.caller);
    for (const auto* read : {&manifestRead, &signatureRead, &packageRead}) {
        if (const auto* text = std::get_if<1>(read)) {
            err << prefix() << *text << "\n";
            return badArguments;
        }
    }
    const std::string& manifestBytes = std::get<0>(manifestRead);
    const std::string& signature = std::get<0>(signatureRead);
    const std::string& package = std::get<0>(packageRead);

    const std::vector<uint8_t> key = AppManifest::hex(trust.publicKeyHex);
    if (key.size() != UpdateCrypto::publicKeyBytes) {
        err << prefix() << "no update signing key is built into this helper\n";
        return refused;
    }
    const std::span<const uint8_t> raw(reinterpret_cast<const uint8_t*>(signature.data()), signature.size());
    if (!UpdateCrypto::verifies(raw, manifestBytes, key)) {
        err << prefix() << "the manifest's signature does not verify\n";
        return refused;
    }
    AppManifest manifest;
    try {
        manifest = AppManifest::parse(std::string_view(manifestBytes));
    } catch (const AppManifest::Invalid& invalid) {
        err << prefix() << invalid.description() << "\n";
        return refused;
    }
    if (static_cast<std::int64_t>(package.size()) != manifest.size) {
        err << prefix() << "the package's size does not match the manifest\n";
        return refused;
    }
    if (UpdateCrypto::sha256Hex(package) != manifest.sha256) {
        err << prefix() << "the package's SHA-256 does not match the manifest\n";
        return refused;
    }
    if (AppManifest::compare(manifest.version, trust.installedVersion) <= 0) {
        err << prefix() << "version " << manifest.version << " is not newer than the installed "
            << trust.installedVersion << "\n";
        return refused;
    }

    // The package is the signed one: only now does any tool read it, from a copy only we can reach.
    const PrivateFolder folder(tools.workRoot);
    if (folder.path().empty()) {
        err << prefix() << "cannot create a private folder in " << tools.workRoot << ": " << std::strerror(errno)
            << "\n";
        return failed;
    }
    const std::string copy = folder.path() + "/update.deb";
    if (auto text = writeNew(copy, package)) {
        err << prefix() << *text << "\n";
        return failed;
    }
    const auto packageName = field(tools, copy, "Package");
    const auto packageVersion = field(tools, copy, "Version");
    if (!packageName || !packageVersion) {
        err << prefix() << "the package's control fields cannot be read\n";
        return refused;
    }
    if (*packageName != trust.packageName) {
        err << prefix() << "the package is '" << *packageName << "', not " << trust.packageName << "\n";
        return refused;
    }
    if (*packageVersion != manifest.version) {
        err << prefix() << "the package holds version " << *packageVersion << ", the manifest says " << manifest.version
            << "\n";
        return refused;
    }
    if (a.checkOnly) {
        out << "checked " << trust.packageName << " " << manifest.version << "\n";
        return installed;
    }

    Subprocess::Request request;
    if (::access(tools.aptGet.c_str(), X_OK) == 0) {
        request.argv = {tools.aptGet, "-o", "DPkg::Lock::Timeout=120", "install", "-y", "-q", copy};
    } else {
        request.argv = {tools.dpkg, "-i", copy};
    }
    request.setEnv = {{"DEBIAN_FRONTEND", "noninteractive"}, {"PATH", "/usr/sbin:/usr/bin:/sbin:/bin"}};
    request.captureStdout = true;
    request.captureStderr = true;
    // The helper's own files are private; what the installation's maintainer scripts make is not.
    const mode_t ownMask = ::umask(022);
    const auto outcome = Subprocess::run(request);
    ::umask(ownMask);
    out << outcome.out;
    err << outcome.err;
    if (!outcome.started) {
        err << prefix() << "cannot start " << request.argv[0] << ": " << std::strerror(outcome.startError) << "\n";
        return failed;
    }
    if (outcome.exitCode != 0) {
        err << prefix() << request.argv[0] << " ended with status " << outcome.exitCode << "\n";
        return failed;
    }
    return installed;
}

} // namespace orlix::UpdateHelper
