#pragma once

// Documents that JUCE's own XML parser cannot survive, for the tests of every reader of our files.
namespace hostilexml
{
// An entity whose value names itself: JUCE's parser expands it until the stack overflows.
inline constexpr const char* selfReferencingEntity = "<!DOCTYPE r [<!ENTITY b \"&xb;\">]><r a=\"&b;\"/>";
// A document type naming an endless file: JUCE's parser reads it until memory runs out.
inline constexpr const char* endlessExternalFile = "<!DOCTYPE r SYSTEM \"/dev/zero\"><r a=\"&x;\"/>";
} // namespace hostilexml
