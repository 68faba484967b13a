// An RSA key pair made with openssl for the role challenges of the user
// management, and the decryption of a challenge with its private half.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

inline std::string RunShellCommand(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return output;
    }
    char chunk[256];
    std::size_t count = 0;
    while ((count = fread(chunk, 1, sizeof(chunk), pipe)) > 0) {
        output.append(chunk, count);
    }
    pclose(pipe);
    return output;
}

// A key pair made for the tests; VRX_CHALLENGE_KEY points at its public half.
class ChallengeKeyPair
{
public:
    ChallengeKeyPair()
    {
        char pattern[] = "/tmp/vrx_user_keyXXXXXX";
        m_dir = mkdtemp(pattern);
        RunShellCommand("openssl genrsa -out " + Path("key.pem") + " 2048 2>/dev/null && openssl rsa -in " +
                   Path("key.pem") + " -pubout -out " + Path("pub.pem") + " 2>/dev/null");
    }
    ~ChallengeKeyPair() { std::filesystem::remove_all(m_dir); }
    std::string Path(const char* name) const { return m_dir + "/" + name; }

    // The plain text of a Base64 reply, decrypted by openssl with the private key.
    std::string Decrypt(const std::string& base64) const
    {
        std::ofstream(Path("reply.b64")) << base64;
        return RunShellCommand("openssl base64 -d -A -in " + Path("reply.b64") + " -out " + Path("reply.bin") +
                          " && openssl pkeyutl -decrypt -inkey " + Path("key.pem") + " -in " + Path("reply.bin"));
    }

private:
    std::string m_dir;
};

