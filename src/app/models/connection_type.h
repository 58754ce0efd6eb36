#pragma once

// The kinds of vehicle link. Never stored; compared by identity.
enum class ConnectionType { bluetooth, tcp, udp, serial, none };
