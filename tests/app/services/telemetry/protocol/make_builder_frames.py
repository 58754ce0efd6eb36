#!/usr/bin/env python3
"""Writes builder_frames.h: the frames every MAVLink command builder must send, packed by hand.

Independent of the C++ codec: each payload is packed field by field in wire order (fields sorted
by element size, extensions last), at full length, with the ground-station header (sequence 0,
system 255, component 0) and the published checksum extra of the message.
Run: python3 make_builder_frames.py > builder_frames.h
"""
import math
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '../../../../platform/mavlink'))
from make_golden_frames import x25  # noqa: E402

CRC_EXTRA = {20: 214, 21: 159, 23: 168, 39: 254, 43: 132, 44: 221, 47: 153, 51: 196, 73: 38, 75: 158, 76: 152}
TARGET = 7  # the tests set the target system to 7 first


def frame(msgid, payload):
    head = bytes([len(payload), 0, 0, 0, 255, 0, msgid & 0xFF, (msgid >> 8) & 0xFF, (msgid >> 16) & 0xFF])
    crc = x25(head + payload + bytes([CRC_EXTRA[msgid]]))
    return b'\xfd' + head + payload + struct.pack('<H', crc)


def command_long(command, p, confirmation=0, target=TARGET):
    p = list(p) + [0.0] * (7 - len(p))
    # param1..7 f32 | command u16 | target_system, target_component, confirmation u8
    return frame(76, struct.pack('<7fHBBB', *p, command, target, 0, confirmation))


def deg_e7(v):
    return int(round(v * 1e7))


def param_id(name):
    return name.encode('latin-1').ljust(16, b'\0')


# The waypoint the mission item tests send: seq 5, asked for as seq 2 (both messages answer with
# the seq asked for), its altitude above sea level (frame 0).
WP = dict(seq=5, lat=47.3977419, lon=8.5455938, alt=30.5, command=16, p=(0.0, 2.0, 0.0, 0.0), current=1)

FRAMES = [
    ('kSendCommand', command_long(183, [9, 1500, 2, 4])),
    ('kSetModeFbwa', command_long(176, [1, 5])),
    ('kSetArmedTrue', command_long(400, [1, 0])),
    ('kSetArmedFalse', command_long(400, [0, 0])),
    ('kSetMessageInterval', command_long(511, [30, 100000])),
    ('kRequestAutopilotVersion', command_long(512, [148])),
    ('kRebootAutopilot', command_long(246, [1, 0])),
    # COMMAND_INT: param1..4 f32 | x, y i32 | z f32 | command u16 |
    # target_system, target_component, frame, current, autocontinue u8
    ('kGoLocation', frame(75, struct.pack('<4fiifHBBBBB', -1, 1, 0, 0, deg_e7(-35.3632621), deg_e7(149.1652374),
                                          87.5, 192, TARGET, 0, 3, 0, 0))),
    # PARAM_REQUEST_LIST: target_system, target_component
    ('kRequestParameterList', frame(21, struct.pack('<BB', TARGET, 0))),
    # PARAM_REQUEST_READ: param_index i16 | target_system, target_component | param_id char[16]
    ('kRequestParameter', frame(20, struct.pack('<hBB16s', -1, TARGET, 0, param_id('FLTMODE_CH')))),
    # PARAM_SET: param_value f32 | target_system, target_component | param_id char[16] | param_type
    ('kSetParameter', frame(23, struct.pack('<fBB16sB', 23.0, TARGET, 0, param_id('SERIAL1_PROTOCOL'), 2))),
    # MISSION_REQUEST_LIST: target_system, target_component | mission_type (extension)
    ('kRequestMissionList', frame(43, struct.pack('<BBB', TARGET, 0, 0))),
    # MISSION_REQUEST_INT: seq u16 | target_system, target_component | mission_type (extension)
    ('kRequestMissionItem', frame(51, struct.pack('<HBBB', 4, TARGET, 0, 0))),
    # MISSION_ACK: target_system, target_component, type | mission_type (extension)
    ('kSendMissionAck', frame(47, struct.pack('<BBBB', TARGET, 0, 0, 0))),
    # MISSION_COUNT: count u16 | target_system, target_component | mission_type (extension)
    ('kSendMissionCount', frame(44, struct.pack('<HBBB', 3, TARGET, 0, 0))),
    # MISSION_ITEM: param1..4, x, y, z f32 | seq, command u16 |
    # target_system, target_component, frame, current, autocontinue | mission_type (extension)
    ('kSendMissionItem', frame(39, struct.pack('<7fHHBBBBBB', *WP['p'], WP['lat'], WP['lon'], WP['alt'], 2,
                                               WP['command'], TARGET, 0, 0, WP['current'], 1, 0))),
    # MISSION_ITEM_INT: param1..4 f32 | x, y i32 | z f32 | seq, command u16 | u8s as above
    ('kSendMissionItemInt', frame(73, struct.pack('<4fiifHHBBBBBB', *WP['p'], deg_e7(WP['lat']), deg_e7(WP['lon']),
                                                  WP['alt'], 2, WP['command'], TARGET, 0, 0, WP['current'],
                                                  1, 0))),
    ('kStartAccelCalibration', command_long(241, [0, 0, 0, 0, 1])),
    ('kStartLevelCalibration', command_long(241, [0, 0, 0, 0, 2])),
    ('kStartAirspeedCalibration', command_long(241, [0, 0, 1], confirmation=1)),
    ('kStartMagCalibration', command_long(42424, [0, 1, 1], confirmation=1)),
    ('kAcceptMagCalibration', command_long(42425, [], confirmation=1)),
    ('kCancelMagCalibration', command_long(42426, [], confirmation=1)),
    ('kSendAccelCalPosition', command_long(42429, [3])),
    # Before any frame has been received the target system is 1.
    ('kSetArmedTrueDefaultTarget', command_long(400, [1, 0], target=1)),
]

print('#pragma once')
print('// Generated by make_builder_frames.py (hand-packed payloads, published checksum extras).')
print('#include <cstdint>')
print()
for name, data in FRAMES:
    print('inline constexpr uint8_t %s[] = {%s};' % (name, ', '.join('0x%02X' % b for b in data)))
