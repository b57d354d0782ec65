// What the program leaves unloaded until first use: libssh (the SSH link),
// libcurl (the forms resource download), Qt Multimedia (the sound port) and
// Qt Serial Port (the serial line).

#include "comm/SerialPort.h"
#include "forms_inline/gui/SoundModule.h"
#include "platform/LazyLibrary.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <curl/curl.h>
#include <libssh/libssh.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

const char* const kDeferred[] = {"libssh.so", "libcurl.so", "libQt6Multimedia.so", "libQt6SerialPort.so"};

std::string Mapped()
{
    std::ifstream in("/proc/self/maps");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool IsMapped(const std::string& library) { return Mapped().find("/" + library) != std::string::npos; }

// A 100 ms silent 8 kHz mono wave file.
void WriteWave(const std::string& path)
{
    const std::uint32_t samples = 800;
    std::string w = "RIFF";
    auto u32 = [&w](std::uint32_t v) { for (int i = 0; i < 4; ++i) w += static_cast<char>((v >> (8 * i)) & 0xff); };
    auto u16 = [&w](std::uint16_t v) { w += static_cast<char>(v & 0xff); w += static_cast<char>(v >> 8); };
    u32(36 + samples);
    w += "WAVEfmt ";
    u32(16);
    u16(1);     // PCM
    u16(1);     // mono
    u32(8000);  // rate
    u32(8000);  // bytes a second
    u16(1);     // block
    u16(8);     // bits
    w += "data";
    u32(samples);
    w += std::string(samples, '\x80');
    std::ofstream(path, std::ios::binary) << w;
}

} // namespace

// The program's own list of libraries it needs at start-up names none of them.
TEST(LazyLoad, TheProgramDoesNotNeedTheDeferredLibrariesAtStartUp)
{
    const QString program = QStringLiteral(MORVEX_BUILD_DIR "/morvex");
    ASSERT_TRUE(QFile::exists(program));
    QProcess objdump;
    objdump.start("objdump", {"-p", program});
    ASSERT_TRUE(objdump.waitForFinished(30000));
    const std::string dump = objdump.readAllStandardOutput().toStdString();
    ASSERT_NE(dump.find("NEEDED"), std::string::npos) << "objdump gave no dynamic section";
    ASSERT_NE(dump.find("libQt6Widgets.so"), std::string::npos);
    for (const char* library : kDeferred)
        EXPECT_EQ(dump.find(library), std::string::npos) << library << " is loaded at start-up";
}

// The SSH link's and the resource download's calls load their library when
// first made, and work as the library's own.
TEST(LazyLoad, LibsshAndLibcurlLoadAtTheirFirstCall)
{
    EXPECT_FALSE(IsMapped("libssh.so"));
    EXPECT_FALSE(IsMapped("libcurl.so"));

    ssh_session session = ssh_new();
    ASSERT_NE(session, nullptr);
    EXPECT_TRUE(IsMapped("libssh.so"));
    EXPECT_TRUE(mv::SshLibrary().Loaded());
    const int port = 2222;
    EXPECT_EQ(ssh_options_set(session, SSH_OPTIONS_PORT, &port), SSH_OK);
    ssh_free(session);

    CURL* easy = curl_easy_init();
    ASSERT_NE(easy, nullptr);
    EXPECT_TRUE(IsMapped("libcurl.so"));
    // The variadic option call reaches the library with its value.
    EXPECT_EQ(curl_easy_setopt(easy, CURLOPT_URL, "http://127.0.0.1:1/a"), CURLE_OK);
    EXPECT_EQ(curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, 5L), CURLE_OK);
    EXPECT_EQ(curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(25'000'000)), CURLE_OK);
    char* url = nullptr;
    ASSERT_EQ(curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &url), CURLE_OK);
    ASSERT_NE(url, nullptr);
    EXPECT_STREQ(url, "http://127.0.0.1:1/a");
    char* escaped = curl_easy_escape(easy, "a b", 3);
    ASSERT_NE(escaped, nullptr);
    EXPECT_STREQ(escaped, "a%20b");
    curl_free(escaped);
    EXPECT_STREQ(curl_easy_strerror(CURLE_WRITE_ERROR), "Failed writing received data to disk/application");
    curl_easy_cleanup(easy);
}

namespace {

std::size_t Collect(char* data, std::size_t size, std::size_t count, void* to)
{
    static_cast<std::string*>(to)->append(data, size * count);
    return size * count;
}

// One transfer of a local file through the forwarded calls; what the
// library says with CURLOPT_VERBOSE goes to said.
CURLcode Fetch(const std::string& url, curl_off_t from, long verbose, std::string& got, std::string& said)
{
    CURL* easy = curl_easy_init();
    if (!easy) return CURLE_FAILED_INIT;
    std::FILE* log = std::tmpfile();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_STDERR, log);
    curl_easy_setopt(easy, CURLOPT_VERBOSE, verbose);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &got);
    curl_easy_setopt(easy, CURLOPT_RESUME_FROM_LARGE, from);
    CURLM* multi = curl_multi_init();
    curl_multi_add_handle(multi, easy);
    int running = 1;
    for (int turns = 0; running && turns < 1000; ++turns) curl_multi_perform(multi, &running);
    CURLcode result = CURLE_FAILED_INIT;
    int queued = 0;
    while (CURLMsg* m = curl_multi_info_read(multi, &queued))
        if (m->msg == CURLMSG_DONE) result = m->data.result;
    curl_multi_remove_handle(multi, easy);
    curl_multi_cleanup(multi);
    curl_easy_cleanup(easy);
    said.clear();
    if (log) {
        std::rewind(log);
        for (int c; (c = std::fgetc(log)) != EOF;) said += static_cast<char>(c);
        std::fclose(log);
    }
    return result;
}

} // namespace

// Each kind of option value (a long, an object pointer, a function pointer,
// a curl_off_t) reaches the library as the value it is, all its bits: a
// value lost, read as an int, or carried in 32 bits (as a pointer is on a
// 32-bit system) would change what the transfer does.
TEST(LazyLoad, EveryKindOfOptionValueReachesLibcurlIntact)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("data.txt").toStdString();
    std::ofstream(path, std::ios::binary) << "0123456789";
    const std::string url = "file://" + path;
    constexpr curl_off_t k4G = curl_off_t(1) << 32;
    struct Case {
        curl_off_t from;
        long verbose;  // any value but 0 turns the library's account on
        CURLcode result;
        std::string got;
    } const cases[] = {
        {0, 0L, CURLE_OK, "0123456789"},
        {4, 1L, CURLE_OK, "456789"},
        {4, static_cast<long>(k4G), CURLE_OK, "456789"},  // 0 in its low 32 bits
        {20, 0L, CURLE_BAD_DOWNLOAD_RESUME, ""},          // past the end of the file
        {k4G + 4, 0L, CURLE_BAD_DOWNLOAD_RESUME, ""},     // 4 in its low 32 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " " + std::to_string(c.verbose));
        std::string got, said;
        EXPECT_EQ(Fetch(url, c.from, c.verbose, got, said), c.result);
        EXPECT_EQ(got, c.got);
        EXPECT_EQ(!said.empty(), c.verbose != 0) << said;
    }
}

TEST(LazyLoad, AMissingLibraryGivesNoFunctionAndSaysWhy)
{
    mv::LazyLibrary missing("libmorvex-never-there.so.9");
    EXPECT_EQ(missing.Symbol("anything"), nullptr);
    EXPECT_FALSE(missing.Loaded());
    EXPECT_NE(missing.Error().find("libmorvex-never-there.so.9"), std::string::npos);
    EXPECT_EQ(missing.Symbol("anything_else"), nullptr);
}

// The sound module is opened when a form opens a wave file (a MIDI file,
// which plays nothing here, leaves it unloaded), and gives the port on Qt
// Multimedia. (The player itself is not run here: it needs the system's
// media framework with its plugins.)
TEST(LazyLoad, TheSoundModuleLoadsForAWaveFileOnly)
{
    QTemporaryDir dir;
    mv::SoundModulePort port(mv::SoundModulePort::Candidates(MORVEX_BUILD_DIR "/morvex"));
    port.Open(mv::SoundDevice::Midi, dir.filePath("tune.mid").toStdString());
    port.Play(mv::SoundDevice::Midi);
    EXPECT_EQ(port.LengthMs(mv::SoundDevice::Midi), 0);
    EXPECT_FALSE(port.Loaded());
    EXPECT_FALSE(IsMapped("libQt6Multimedia.so"));

    ASSERT_TRUE(port.Load()) << port.Error();
    EXPECT_TRUE(port.Loaded());
    EXPECT_TRUE(IsMapped("libQt6Multimedia.so"));
    EXPECT_TRUE(port.Error().empty());
    // Nothing opened yet: no length, no position.
    EXPECT_EQ(port.LengthMs(mv::SoundDevice::Wave), 0);
    EXPECT_EQ(port.PositionMs(mv::SoundDevice::Wave), 0);
}

TEST(LazyLoad, WithoutTheSoundModuleNothingPlays)
{
    QTemporaryDir dir;
    const std::string wave = dir.filePath("beep.wav").toStdString();
    WriteWave(wave);
    mv::SoundModulePort port(mv::SoundModulePort::Candidates(dir.filePath("bin/morvex").toStdString()));
    port.Open(mv::SoundDevice::Wave, wave);
    port.Play(mv::SoundDevice::Wave);
    EXPECT_FALSE(port.Loaded());
    EXPECT_FALSE(port.Error().empty());
    EXPECT_EQ(port.LengthMs(mv::SoundDevice::Wave), 0);
    EXPECT_EQ(port.PositionMs(mv::SoundDevice::Wave), 0);
}

// The serial module is opened by the first serial port or port list asked
// for, and its port is the system's: a device that is not there says so.
TEST(LazyLoad, TheSerialModuleLoadsForTheFirstSerialPort)
{
    EXPECT_FALSE(IsMapped("libQt6SerialPort.so"));
    std::unique_ptr<mv::SerialPort> port = mv::MakeSystemSerialPort();
    ASSERT_NE(port, nullptr);
    EXPECT_TRUE(IsMapped("libQt6SerialPort.so"));
    EXPECT_TRUE(port->IsSerial());
    EXPECT_FALSE(port->IsOpen());
    mv::SerialConfig config;
    config.device = "/dev/no-such-serial-device";
    config.baudRate = "9600";
    EXPECT_EQ(port->Open(config), mv::serialerr::NoSuchPort);
    for (const std::string& path : mv::SystemSerialDevices())
        EXPECT_EQ(path.rfind("/dev/", 0), 0u) << path;
}
