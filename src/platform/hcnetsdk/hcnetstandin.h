#pragma once
// Control of the network thermal camera SDK stand-in's virtual devices: a
// test or the demo plugs devices at addresses, sets each device's scene
// (background and hot spots, in pixels of the thermal picture) and injects
// failures. A login to an address finds the device plugged there; nothing
// goes over a network.
//
// Frames: while live view runs, the device's own thread sends a stream
// header and then one YV12 frame per block (its grey level follows the
// temperature) at its frame rate; the player decodes blocks on its own thread.
//
// Thread-safety: every function may be called from any thread.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hcnetsim {

struct HotSpot
{
    int x = 0;
    int y = 0;
    int radius = 10;
    double temperature = 80.0;
};

struct DeviceModel
{
    std::string serial = "DS-2TD2617-0000";
    std::string address = "192.168.1.64";
    bool twoChannel = true;
    int resolutionCode = 76; // 640 x 512
    std::string password = "qmvt2468";
    double framesPerSecond = 25.0;
};

// Size of a resolution code as the devices report it; 0 x 0 for others.
void resolutionSize(int code, int &width, int &height);

class Device
{
public:
    virtual ~Device() = default;
    virtual DeviceModel model() const = 0;
    virtual int width() const = 0;  // from the resolution code (640 for
    virtual int height() const = 0; // codes outside the table)

    virtual void setBackground(double temperature) = 0;
    virtual void addHotSpot(const HotSpot &spot) = 0;
    virtual void clearHotSpots() = 0;
    virtual double temperatureAt(int x, int y) const = 0;

    // Off: live view runs but sends nothing (a camera that went silent).
    virtual void setSending(bool sending) = 0;
    virtual void failLogins(int count) = 0;
    virtual void refuseRealPlay(bool refuse) = 0;
    virtual void failTemperatureReads(bool fail) = 0;
    // On: the thermometry rules cannot be read (they can still be written).
    virtual void failRuleReads(bool fail) = 0;

    // What the driver stored: the thermometry rules of the thermal channel
    // (8168 bytes), the thermometry parameters (136 bytes), and the last
    // block written with a DVR configuration command (empty when none).
    virtual std::vector<uint8_t> rules() const = 0;
    virtual std::vector<uint8_t> thermometryParameters() const = 0;
    virtual std::vector<uint8_t> dvrConfig(uint32_t setCommand) const = 0;
    // Calls received, as "Login", "RealPlay 2", "FocusOnePush 2" ...
    virtual std::vector<std::string> commands() const = 0;
    virtual uint64_t framesSent() const = 0;
};

std::shared_ptr<Device> plug(const DeviceModel &model);
// Unplugs every device and restores the local addresses and failure flags.
void reset();
// The local addresses NET_DVR_GetLocalIP lists ({"127.0.0.1"} by default).
void setLocalAddresses(const std::vector<std::string> &addresses);
void failLocalAddresses(bool fail);
int activeLogins();
int activeRealPlays();
int openPlayerPorts();

} // namespace hcnetsim
