#pragma once
// The module of the system's serial ports (SystemSerialPort.cpp): its
// file name and the entries it exports.

#include <string>
#include <vector>

namespace mv {

class SerialPort;

inline constexpr const char* kSerialModuleName = "morvex-serial.so";
// A new port on the system's serial layer, to be deleted by the caller.
inline constexpr const char* kSerialModulePortEntry = "morvex_new_serial_port";
using SerialModulePortEntry = SerialPort* (*)();
// Appends the device paths of the system's serial ports.
inline constexpr const char* kSerialModuleDevicesEntry = "morvex_serial_devices";
using SerialModuleDevicesEntry = void (*)(std::vector<std::string>*);

} // namespace mv
