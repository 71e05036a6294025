// scrc: compiles the readable screen source into the installer's screen file,
// and with -d turns a screen file back into source.
//   scrc SOURCE OUTPUT
//   scrc -d SCREENFILE [OUTPUT]
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "tools/scrformat.h"

namespace {

// Opens in binary mode so that a screen file arrives byte for byte, with no line-end conversion.
// An empty file counts as read and gives an empty string.
bool readFile(const char* path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool writeFile(const char* path, const std::string& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), std::streamsize(data.size()));
    return bool(out);
}

int usage() {
    std::cerr << "usage: scrc SOURCE OUTPUT\n       scrc -d SCREENFILE [OUTPUT]\n";
    return 2;
}

}  // namespace

// Exit status is 0 on success, 1 when reading, converting or writing fails, and 2 for a wrong
// command line.
int main(int argc, char** argv) {
    std::string in, error;
    std::vector<scrc::Screen> screens;
    // "scrc -d" alone has argc 2, so it misses this branch and ends in the usage text below. With
    // more arguments, a first argument of -d is the option and cannot name a source.
    if (argc >= 3 && std::string(argv[1]) == "-d") {
        if (argc > 4) return usage();
        if (!readFile(argv[2], in)) {
            std::cerr << "scrc: cannot read " << argv[2] << "\n";
            return 1;
        }
        std::vector<uint8_t> bytes(in.begin(), in.end());
        if (!scrc::decode(bytes, screens, error)) {
            std::cerr << "scrc: " << argv[2] << ": " << error << "\n";
            return 1;
        }
        std::string src = scrc::toSource(screens);
        if (argc == 4) {
            if (!writeFile(argv[3], src)) {
                std::cerr << "scrc: cannot write " << argv[3] << "\n";
                return 1;
            }
        } else {
            std::cout << src;
        }
        return 0;
    }
    if (argc != 3) return usage();
    if (!readFile(argv[1], in)) {
        std::cerr << "scrc: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::vector<uint8_t> bytes;
    if (!scrc::parseSource(in, screens, error)) {
        // The error already begins with the line number, so a message reads like "menu.txt:12: bad
        // label".
        std::cerr << argv[1] << ":" << error << "\n";
        return 1;
    }
    if (!scrc::encode(screens, bytes, error)) {
        std::cerr << "scrc: " << error << "\n";
        return 1;
    }
    // The output is opened after parsing and encoding have both succeeded, so a faulty source
    // leaves an existing screen file as it was.
    if (!writeFile(argv[2], std::string(bytes.begin(), bytes.end()))) {
        std::cerr << "scrc: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
