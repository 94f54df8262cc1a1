// The build's form description tool: parses a description with the program's own parser and
// writes it as a C++ source of constant data (FormTreeSource.h).
// lintuvo_form_tree <description> <form class> <source to write>
#include "platform/forms/Exception.h"
#include "platform/forms/FormParser.h"
#include "platform/forms/embedded/FormTreeSource.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: lintuvo_form_tree <description> <form class> <source to write>\n";
        return 2;
    }
    const std::string input = argv[1];
    const std::string output = argv[3];
    // No source from an earlier description outlives a faulty one.
    std::remove(output.c_str());
    std::ifstream in(input, std::ios::binary);
    if (!in) {
        std::cerr << input << ": cannot be read\n";
        return 1;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string source;
    try {
        std::string name = input.substr(input.find_last_of('/') + 1);
        source = FormTreeSource(ParseForm(text), argv[2], name);
    } catch (const EReadError& e) {
        std::cerr << input << ": " << e.Message() << "\n";
        return 1;
    }
    std::ofstream out(output, std::ios::binary);
    out << source;
    out.close();
    if (!out) {
        std::cerr << output << ": cannot be written\n";
        std::remove(output.c_str());
        return 1;
    }
    return 0;
}
