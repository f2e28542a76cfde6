// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/port_list.h"

#include <algorithm>
#include <cctype>

namespace device {

namespace {

// Puts serial ports in display order and builds the texts that describe them. Ports() takes what
// the derived class's Find() yields, in any order, and passes it through SortPorts, which puts USB
// ports first and settles the rest with NaturalLess. PortDescription and PortRowText join strings,
// leaving out empty parts together with their separators. Nothing is kept between calls.
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Names compared with the numbers in them taken as numbers.
bool NaturalLess(const std::string& a, const std::string& b) {
    std::string::size_type i = 0;
    std::string::size_type j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            std::string::size_type endA = i;
            std::string::size_type endB = j;
            while (endA < a.size() && IsDigit(a[endA])) {
                ++endA;
            }
            while (endB < b.size() && IsDigit(b[endB])) {
                ++endB;
            }
            std::string numberA = a.substr(i, endA - i);
            std::string numberB = b.substr(j, endB - j);
            // Strips leading zeros but keeps one digit: for "000" the search finds nothing, so
            // size - 1 = 2 characters go and "0" stays.
            numberA.erase(0, std::min(numberA.find_first_not_of('0'), numberA.size() - 1));
            numberB.erase(0, std::min(numberB.find_first_not_of('0'), numberB.size() - 1));
            // Without leading zeros the longer number is the larger, and equal lengths compare
            // correctly as text. Nothing is converted, so long digit runs cannot overflow.
            if (numberA.size() != numberB.size()) {
                return numberA.size() < numberB.size();
            }
            if (numberA != numberB) {
                return numberA < numberB;
            }
            i = endA;
            j = endB;
            continue;
        }
        if (a[i] != b[j]) {
            return a[i] < b[j];
        }
        ++i;
        ++j;
    }
    // One name has run out: the one with less left comes first, "COM" before "COM1". Equal
    // remainders give false, as a sort's ordering requires.
    return a.size() - i < b.size() - j;
}

std::string LowerCase(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

}  // namespace

std::vector<ListedPort> PortList::Ports() {
    std::vector<ListedPort> ports = Find();
    SortPorts(ports);
    return ports;
}

void SortPorts(std::vector<ListedPort>& ports) {
    // "COM1" and "COM01" compare as equal, so a stable sort keeps them in the order found.
    std::stable_sort(ports.begin(), ports.end(), [](const ListedPort& a, const ListedPort& b) {
        if (a.usb != b.usb) {
            return a.usb;
        }
        return NaturalLess(a.name, b.name);
    });
}

std::string PortDescription(const std::string& model, const std::string& maker,
                            const std::string& vendorId, const std::string& productId) {
    std::string text = model;
    // Without a model the maker stands alone, with no brackets.
    if (!maker.empty() && maker != model) {
        text = text.empty() ? maker : text + " (" + maker + ")";
    }
    if (!vendorId.empty() && !productId.empty()) {
        text +=
            (text.empty() ? "USB " : ", USB ") + LowerCase(vendorId) + ":" + LowerCase(productId);
    }
    return text;
}

std::string PortRowText(const ListedPort& port) {
    std::string text = port.name;
    if (!port.description.empty()) {
        text += " — " + port.description;
    }
    if (!port.stableName.empty()) {
        text += "\n" + port.stableName;
    }
    return text;
}

}  // namespace device
