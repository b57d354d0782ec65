// The system's serial ports, opened through their module when first needed,
// and the rate of a stored speed text.
#include "comm/SerialPort.h"

#include "comm/SerialModule.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

namespace mv {

long SerialRate(const std::string& baudRate)
{
    // Leading blanks, digits, an optional fraction (rounded half to even).
    std::size_t k = 0;
    while (k < baudRate.size() && (baudRate[k] == ' ' || baudRate[k] == '\t')) ++k;
    const char* start = baudRate.c_str() + k;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(start, &end);
    if (end == start || errno != 0 || !(v > 0) || v > 1e9) return 0;
    return static_cast<long>(std::nearbyint(v));
}

namespace {

// The folder of the running program.
std::string ProgramFolder()
{
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return {};
    std::string text(path, static_cast<std::size_t>(n));
    const std::size_t slash = text.find_last_of('/');
    return slash == std::string::npos ? std::string() : text.substr(0, slash);
}

// The module, opened on the first call (never closed: its ports run its
// code until the end); null when it cannot be, said once on standard error.
void* SerialModule()
{
    static void* const handle = [] () -> void* {
        std::vector<std::string> candidates;
        if (const std::string folder = ProgramFolder(); !folder.empty()) {
            candidates.push_back(folder + "/" + kSerialModuleName);
            candidates.push_back(folder + "/../lib/morvex/" + kSerialModuleName);
        }
        // The build tree's, for the tests and tools that run from it.
        candidates.push_back(std::string(MORVEX_BUILD_DIR) + "/" + kSerialModuleName);
        std::string why = "not found";
        for (const std::string& file : candidates) {
            if (::access(file.c_str(), R_OK) != 0) continue;
            if (void* h = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL)) return h;
            const char* error = ::dlerror();
            why = error ? error : file;
        }
        std::fprintf(stderr, "morvex: the serial ports cannot be used: %s %s\n", kSerialModuleName, why.c_str());
        return nullptr;
    }();
    return handle;
}

template <typename Entry>
Entry ModuleEntry(const char* name)
{
    void* module = SerialModule();
    return module ? reinterpret_cast<Entry>(::dlsym(module, name)) : nullptr;
}

} // namespace

std::unique_ptr<SerialPort> MakeSystemSerialPort()
{
    static const auto entry = ModuleEntry<SerialModulePortEntry>(kSerialModulePortEntry);
    return std::unique_ptr<SerialPort>(entry ? entry() : nullptr);
}

std::vector<std::string> SystemSerialDevices()
{
    static const auto entry = ModuleEntry<SerialModuleDevicesEntry>(kSerialModuleDevicesEntry);
    std::vector<std::string> paths;
    if (entry) entry(&paths);
    return paths;
}

} // namespace mv
