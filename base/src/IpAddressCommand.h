// The address keywords of the TCP/IP settings (IP.ADDRESS, IP.GATEWAY,
// IP.SUBNET): each reads and writes one 32-bit address field of its owner,
// any value accepted, and answers its range and default.
#pragma once

#include <cstdint>
#include <functional>

#include "CCommand.h"

class IpAddressCommand : public CCommand
{
public:
    // Attributes of every address keyword: NV, IPv4 and the two storage bits.
    static constexpr std::uint64_t FLAGS = ATT_NV | ATT_IPADDRESS | ATT_NET_0x4000 | ATT_NET_0x2000 | ATT_INT32;

    IpAddressCommand(std::uint16_t id, const char* name, std::uint32_t& field, std::uint32_t default_value);

    EStatus Execute(CCommandRequest& request) override;
    std::uint64_t GetMin() override { return 0; }
    std::uint64_t GetMax() override { return 0xFFFFFFFFU; }
    // Runs after every write of the keyword.
    void SetChangeHandler(std::function<void()> handler) { m_changed = std::move(handler); }

private:
    std::function<void()> m_changed;
    std::uint32_t& m_field;
    std::uint32_t m_default;
};

class IpAddressCommandAddress : public IpAddressCommand
{
public:
    static constexpr std::uint16_t ID = 556;
    static constexpr std::uint32_t DEFAULT = 0xC0A80001U;  // 192.168.0.1
    explicit IpAddressCommandAddress(std::uint32_t& field) : IpAddressCommand(ID, "IP.ADDRESS", field, DEFAULT) {}
};

class IpGatewayCommand : public IpAddressCommand
{
public:
    static constexpr std::uint16_t ID = 558;
    static constexpr std::uint32_t DEFAULT = 0;
    explicit IpGatewayCommand(std::uint32_t& field) : IpAddressCommand(ID, "IP.GATEWAY", field, DEFAULT) {}
};

class IpSubnetCommand : public IpAddressCommand
{
public:
    static constexpr std::uint16_t ID = 561;
    static constexpr std::uint32_t DEFAULT = 0xFFFFFF00U;  // 255.255.255.0
    explicit IpSubnetCommand(std::uint32_t& field) : IpAddressCommand(ID, "IP.SUBNET", field, DEFAULT) {}
};
