#!/usr/bin/env python3
"""Writes src/app/data/parameter_metadata_table.cpp: the compiled-in documentation of every
ArduPilot parameter (description, range, unit words, named values, named bits, reboot flag),
read from the parameter documentation XML of the plane and copter firmwares.

Rules:
- Names lose their vehicle prefix ("ArduPlane:THR_MIN" -> "THR_MIN"). One entry per name; the
  plane's documentation wins over the copter's. Within one file a name documented by several
  backends keeps the last one documented.
- Named values: only keys written as whole numbers, in the documentation's order. When any
  remain, min/max are the smallest and largest key; otherwise the documented range, else 0/0.
- Bit masks: bits ascending (0..31), min/max 0/0.
- Units: the abbreviation becomes words through UNIT_WORDS (checked against the XML's own text).
- rebootRequired: the documentation's RebootRequired flag, and AHRS_ORIENTATION (documented as
  taking effect on next boot without the flag).
- The parameters of the Lua applets and drivers (library "Lua Script") stay: a vehicle running
  one of them reports its parameters like any other, and they deserve their description.

Run from the repository root:
  python3 tools/param_metadata/gen_param_metadata.py --data ../shared/data/ardupilot-params
The output is deterministic: a second run writes the same bytes.
"""
import argparse
import hashlib
import os
import re
import sys
import xml.etree.ElementTree as ET

SOURCE_COMMIT = '90700977c553d2dfd95a305acf1c3e098e4d9477'
INPUTS = ('ArduPlane.xml', 'ArduCopter.xml')  # earlier files win
REGENERATE = 'python3 tools/param_metadata/gen_param_metadata.py --data ../shared/data/ardupilot-params'
OUTPUT = os.path.join('src', 'app', 'data', 'parameter_metadata_table.cpp')
LUA_LIBRARY = 'Lua Script'
MAX_NAME_LENGTH = 16
MAX_BITS = 32
# Documented as taking effect on next boot, but without the flag.
REBOOT_REQUIRED_EXTRA = {'AHRS_ORIENTATION'}

# ArduPilot's unit abbreviations and their words.
UNIT_WORDS = {
    '%': 'percent',
    '%/s': 'percent per second',
    '1/s': 'per second',
    'A': 'ampere',
    'A/V': 'ampere per volt',
    'Ah': 'ampere hour',
    'Gauss': 'gauss',
    'Gauss/s': 'gauss per second',
    'Hz': 'hertz',
    'KiB': 'kibibytes',
    'MB': 'megabyte',
    'N': 'Newtons',
    'Ohm': 'Ohm',
    'PWM': 'PWM in microseconds',
    'Pa': 'pascal',
    'RPM': 'Revolutions Per Minute',
    'V': 'volt',
    'W': 'watt',
    'cdeg': 'centidegrees',
    'cdeg/s': 'centidegrees per second',
    'cdeg/s/s': 'centidegrees per square second',
    'cm': 'centimeters',
    'cm/s': 'centimeters per second',
    'cm/s/s': 'centimeters per square second',
    'cm/s/s/s': 'centimeters per cubic second',
    'cs': 'centiseconds',
    'd%': 'decipercent',
    'dB': 'decibel',
    'deg': 'degrees',
    'deg/m/s': 'degrees per meter per second',
    'deg/s': 'degrees per second',
    'deg/s/s': 'degrees per square second',
    'deg/s/s/s': 'degrees per cube second',
    'degC': 'degrees Celsius',
    'ds': 'deciseconds',
    'hPa': 'hectopascal',
    'kB': 'kilobytes',
    'kg': 'kilograms',
    'kg/m/m': 'kilograms per square meter',
    'kg/m/m/m': 'kilograms per cubic meter',
    'km': 'kilometers',
    'litres': 'litres',
    'm': 'meters',
    'm.m/s/s': 'square meter per square second',
    'm/V': 'meters per volt',
    'm/s': 'meters per second',
    'm/s/m': 'meters per second per meter',
    'm/s/s': 'meters per square second',
    'm/s/s/s': 'meters per cubic second',
    'mAh': 'milliampere hour',
    'mGauss': 'milligauss',
    'mGauss/A': 'milligauss per ampere',
    'ms': 'milliseconds',
    'octal': 'octal',
    'rad': 'radians',
    'rad/s': 'radians per second',
    'rad/s/s': 'radians per square second',
    's': 'seconds',
    'us': 'microseconds',
}

# What the table's documentation expects, printed beside this data's counts.
EXPECTED = [
    ('entries', 4986),
    ('with units', 1171),
    ('with values', 1186),
    ('with bitmask', 229),
    ('both bounds 0', 1277),
    ('values and units', 15),
    ('distinct unit words', 46),
]

WHOLE_NUMBER = re.compile(r'-?[0-9]+')


class Entry:
    def __init__(self, name, library):
        self.name = name
        self.library = library
        self.description = ''
        self.min = 0.0
        self.max = 0.0
        self.units = None
        self.values = []  # (key, label) in documentation order
        self.bits = []  # (bit, label) ascending
        self.reboot = False
        self.vehicle = None
        self.range_differs = False  # a documented range other than the value keys' bounds


def fail(message):
    sys.exit('gen_param_metadata: ' + message)


def number(text, what):
    try:
        v = float(text)
    except ValueError:
        fail(f'{what}: not a number: {text!r}')
    if v != v or v in (float('inf'), float('-inf')):
        fail(f'{what}: not finite: {text!r}')
    return v + 0.0  # -0.0 becomes 0.0


def convert(param, library):
    name = param.get('name').split(':')[-1]
    if not re.fullmatch(r'[A-Z0-9_]+', name) or len(name) > MAX_NAME_LENGTH:
        fail(f'unexpected parameter name {name!r}')
    e = Entry(name, library)
    e.description = (param.get('documentation') or '').strip() or (param.get('humanName') or '').strip()
    if not e.description:
        fail(f'{name}: no description')
    fields = {f.get('name'): (f.text or '').strip() for f in param.findall('field')}

    doc_range = None
    if 'Range' in fields:
        parts = fields['Range'].split()
        if len(parts) != 2:
            fail(f'{name}: range {fields["Range"]!r}')
        doc_range = (number(parts[0], name), number(parts[1], name))

    if 'Units' in fields:
        abbreviation = fields['Units']
        if abbreviation not in UNIT_WORDS:
            fail(f'{name}: unit {abbreviation!r} has no words in UNIT_WORDS')
        words = UNIT_WORDS[abbreviation]
        if fields.get('UnitText', words) != words:
            fail(f'{name}: unit {abbreviation!r} reads {fields["UnitText"]!r} in the data, {words!r} here')
        e.units = words

    seen_keys = set()
    for values in param.findall('values'):
        for v in values.findall('value'):
            code = v.get('code').strip()
            if not WHOLE_NUMBER.fullmatch(code):
                continue
            key = int(code)
            if key in seen_keys or not -2**63 <= key < 2**63:
                fail(f'{name}: value key {code!r} repeated or out of range')
            seen_keys.add(key)
            e.values.append((key, (v.text or '').strip()))

    bits = {}
    for mask in param.findall('bitmask'):
        for b in mask.findall('bit'):
            code = b.get('code').strip()
            if not WHOLE_NUMBER.fullmatch(code) or not 0 <= int(code) < MAX_BITS or int(code) in bits:
                fail(f'{name}: bit {code!r}')
            bits[int(code)] = (b.text or '').strip()
    e.bits = sorted(bits.items())

    if e.values and e.bits:
        fail(f'{name}: both named values and named bits')
    if e.bits:
        e.min, e.max = 0.0, 0.0
    elif e.values:
        keys = [k for k, _ in e.values]
        e.min, e.max = float(min(keys)), float(max(keys))
        e.range_differs = doc_range is not None and doc_range != (e.min, e.max)
    elif doc_range is not None:
        e.min, e.max = doc_range

    e.reboot = fields.get('RebootRequired', '').lower() == 'true' or name in REBOOT_REQUIRED_EXTRA
    return e


def read_entries(path, table, vehicle):
    """Adds the entries of one XML file that `table` does not hold yet. Within the file the last
    documentation of a name wins."""
    root = ET.parse(path).getroot()
    own = {}
    for group in root.iter('parameters'):
        library = group.get('name')
        for param in group.findall('param'):
            e = convert(param, library)
            own[e.name] = e
    added = 0
    for name, e in own.items():
        if name not in table:
            e.vehicle = vehicle
            table[name] = e
            added += 1
    return len(own), added


def c_string(text):
    out = ['"']
    for ch in text:
        if ch == '"':
            out.append('\\"')
        elif ch == '\\':
            out.append('\\\\')
        elif ch == '\n':
            out.append('\\n')
        elif ch == '\t':
            out.append('\\t')
        elif ord(ch) < 0x20 or ord(ch) == 0x7f:
            out.append('\\%03o' % ord(ch))
        else:
            out.append(ch)  # UTF-8 in the source
    out.append('"')
    return ''.join(out)


def c_double(v):
    text = repr(float(v))
    return text if any(c in text for c in '.en') else text + '.0'


def write_labels(w, type_name, array, entries, pairs_of):
    """Writes one array of {number, label} pairs for every entry that has some; returns each
    such entry's offset into it by name."""
    w(f'const {type_name} {array}[] = {{')
    offsets = {}
    count = 0
    for e in entries:
        pairs = pairs_of(e)
        if pairs:
            offsets[e.name] = count
            w('    // ' + e.name)
            for number, label in pairs:
                w(f'    {{{number}, {c_string(label)}}},')
            count += len(pairs)
    w('};')
    w('')
    return offsets


def sha256(path):
    with open(path, 'rb') as f:
        return hashlib.sha256(f.read()).hexdigest()


def render(entries, data_dir):
    lines = []
    w = lines.append
    w('// Generated by tools/param_metadata/gen_param_metadata.py: do not edit. Regenerate with')
    w('//   ' + REGENERATE)
    w('// from the root of the repository.')
    w('//')
    w('// Source: ArduPilot\'s parameter documentation (Tools/autotest/param_metadata/param_parse.py,')
    w('// XML output) of the ArduPlane and ArduCopter firmwares at ArduPilot commit')
    w('// ' + SOURCE_COMMIT + ':')
    for name in INPUTS:
        w(f'//   {name} sha256 {sha256(os.path.join(data_dir, name))}')
    w('// This data is extracted from the ArduPilot source code and is licensed, like this')
    w('// program, under the GNU General Public License version 3 (GPL-3.0).')
    w('//')
    w('// One entry per name (the plane\'s documentation where both firmwares have the name),')
    w('// sorted by name for binary search. The parameters of ArduPilot\'s Lua applets and drivers')
    w('// are kept: a vehicle running one of them reports them like any other parameter.')
    w('// Named values keep the documentation\'s order; bits are ascending.')
    w('')
    w('#include "parameter_metadata_table.h"')
    w('')
    w('#include <iterator>')
    w('')
    w('namespace {')
    w('')
    value_offset = write_labels(w, 'ParameterMetadataValue', 'kValues', entries, lambda e: e.values)
    bit_offset = write_labels(w, 'ParameterMetadataBit', 'kBits', entries, lambda e: e.bits)
    w('} // namespace')
    w('')
    w('// name, description, min, max, units, values, value count, bits, bit count, reboot required')
    w('const ParameterMetadataEntry kParameterMetadataTable[] = {')
    for e in entries:
        values = f'kValues + {value_offset[e.name]}' if e.values else 'nullptr'
        bits = f'kBits + {bit_offset[e.name]}' if e.bits else 'nullptr'
        units = c_string(e.units) if e.units else 'nullptr'
        w(f'    {{{c_string(e.name)}, {c_string(e.description)}, {c_double(e.min)}, {c_double(e.max)}, '
          f'{units}, {values}, {len(e.values)}, {bits}, {len(e.bits)}, {"true" if e.reboot else "false"}}},')
    w('};')
    w('')
    w('const std::size_t kParameterMetadataTableSize = std::size(kParameterMetadataTable);')
    w('')
    return '\n'.join(lines)


def print_counts(entries, lua_names, range_differs):
    def counts(es):
        return {
            'entries': len(es),
            'with units': sum(1 for e in es if e.units),
            'with values': sum(1 for e in es if e.values),
            'with bitmask': sum(1 for e in es if e.bits),
            'both bounds 0': sum(1 for e in es if e.min == 0 and e.max == 0),
            'values and units': sum(1 for e in es if e.values and e.units),
            'distinct unit words': len({e.units for e in es if e.units}),
        }

    everything = counts(entries)
    without_lua = counts([e for e in entries if e.name not in lua_names])
    print(f'{"":22} {"table":>7} {"no Lua":>7} {"expected":>9}')
    for key, expected in EXPECTED:
        print(f'{key:22} {everything[key]:7} {without_lua[key]:7} {expected:9}')
    print(f'most value labels: {max(len(e.values) for e in entries)}, '
          f'most bits: {max(len(e.bits) for e in entries)}, '
          f'reboot required: {sum(1 for e in entries if e.reboot)}')
    print(f'{len(range_differs)} plane names with values whose documented range differs from their keys:')
    print('  ' + ' '.join(range_differs))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    repo = os.path.dirname(os.path.dirname(here))
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--data', default=os.path.join(repo, '..', 'shared', 'data', 'ardupilot-params'),
                        help='folder holding ArduPlane.xml and ArduCopter.xml')
    parser.add_argument('--output', default=os.path.join(repo, OUTPUT))
    args = parser.parse_args()

    table = {}
    for name in INPUTS:
        documented, added = read_entries(os.path.join(args.data, name), table, name)
        print(f'{name}: {documented} names, {added} new')

    entries = sorted(table.values(), key=lambda e: e.name)
    lua_names = {e.name for e in entries if e.library == LUA_LIBRARY}
    print(f'Lua applet names kept: {len(lua_names)}')
    range_differs = [e.name for e in entries if e.range_differs and e.vehicle == INPUTS[0]]
    print_counts(entries, lua_names, range_differs)

    text = render(entries, args.data)
    with open(args.output, 'w', encoding='utf-8', newline='\n') as f:
        f.write(text)
    print(f'wrote {os.path.relpath(args.output, repo)}')


if __name__ == '__main__':
    main()
