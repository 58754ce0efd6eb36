"""The MAVLink definition files of a dialect: the file itself and, before it, every file it includes
(depth first, each once), as parsed XML roots."""
import os
import xml.etree.ElementTree as ET


def definition_roots(path, seen=None):
    seen = set() if seen is None else seen
    path = os.path.abspath(path)
    if path in seen:
        return
    seen.add(path)
    root = ET.parse(path).getroot()
    for inc in root.findall('include'):
        yield from definition_roots(os.path.join(os.path.dirname(path), inc.text.strip()), seen)
    yield root
