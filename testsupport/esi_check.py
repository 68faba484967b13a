#!/usr/bin/env python3
"""Checks an EtherCAT slave information document the way a configuration
tool reads it: standard library only, from the ESI element rules.

Usage: esi_check.py FILE [--vendor N] [--product N] [--revision N]
                         [--sm2 N] [--sm3 N]
Numbers may be decimal or 0x-hexadecimal. Prints one line per problem and
exits with 1 when there is any, 0 when the document is accepted.
"""
import argparse
import re
import sys
import xml.etree.ElementTree as ET

BASE_TYPES = {"BOOL": 1, "BYTE": 8, "WORD": 16, "DWORD": 32, "SINT": 8, "INT": 16, "DINT": 32,
              "USINT": 8, "UINT": 16, "UDINT": 32, "LINT": 64, "ULINT": 64, "REAL": 32, "LREAL": 64}


def esi_number(text):
    """An ESI number: #x hexadecimal or decimal."""
    text = (text or "").strip()
    if text.startswith("#x"):
        return int(text[2:], 16)
    return int(text)


def crc32_msb_first(data):
    """CRC-32, polynomial 0x04C11DB7, no reflection, initial 0, no final xor."""
    crc = 0
    for byte in data:
        crc ^= byte << 24
        for _ in range(8):
            crc = ((crc << 1) ^ 0x04C11DB7) if crc & 0x80000000 else (crc << 1)
            crc &= 0xFFFFFFFF
    return crc


class Checker:
    def __init__(self, raw, expected):
        self.raw = raw
        self.expected = expected
        self.problems = []

    def problem(self, text):
        self.problems.append(text)

    def run(self):
        self.check_lines()
        try:
            root = ET.fromstring(self.raw)
        except ET.ParseError as error:
            self.problem("not well-formed: %s" % error)
            return
        if root.tag != "EtherCATInfo":
            self.problem("root element is %s" % root.tag)
            return
        self.check_identity(root)
        device = root.find("Descriptions/Devices/Device")
        if device is None:
            self.problem("no Device")
            return
        module_idents = set()
        for module in root.findall("Descriptions/Modules/Module"):
            ident = module.find("Type")
            if ident is None or ident.get("ModuleIdent") is None:
                self.problem("Module without Type/ModuleIdent")
                continue
            module_idents.add(esi_number(ident.get("ModuleIdent")))
        for dictionary in root.iter("Dictionary"):
            self.check_dictionary(dictionary)
        self.check_pdos(root, device)
        self.check_slots(device, module_idents)
        self.check_sync_managers(device)
        self.check_crcs()

    def check_lines(self):
        text = self.raw.decode("utf-8", "replace")
        if not text.endswith("\r\n"):
            self.problem("document does not end in CR LF")
        for number, line in enumerate(text.split("\n")[:-1], start=1):
            if not line.endswith("\r"):
                self.problem("line %d does not end in CR LF" % number)
                break

    def check_identity(self, root):
        vendor = root.find("Vendor/Id")
        if vendor is None:
            self.problem("no Vendor/Id")
        elif self.expected.vendor is not None and esi_number(vendor.text) != self.expected.vendor:
            self.problem("Vendor Id %s, expected %d" % (vendor.text, self.expected.vendor))
        device_type = root.find("Descriptions/Devices/Device/Type")
        if device_type is None:
            self.problem("no Device/Type")
            return
        for attribute, value in (("ProductCode", self.expected.product), ("RevisionNo", self.expected.revision)):
            if device_type.get(attribute) is None:
                self.problem("Device Type without %s" % attribute)
            elif value is not None and esi_number(device_type.get(attribute)) != value:
                self.problem("%s %s, expected %#x" % (attribute, device_type.get(attribute), value))

    def check_dictionary(self, dictionary):
        types = {}
        for data_type in dictionary.findall("DataTypes/DataType"):
            name = data_type.findtext("Name")
            if name in types:
                self.problem("DataType %s twice" % name)
            types[name] = data_type
        for name, data_type in types.items():
            sub_items = data_type.findall("SubItem")
            bit_size = data_type.findtext("BitSize")
            if not sub_items or bit_size is None:
                continue
            members = [s for s in sub_items if s.findtext("SubIdx") not in (None, "0")]
            elements = [s for s in sub_items if s.findtext("Name") == "Elements"]
            end = 16
            for member in members + elements:
                offset = int(member.findtext("BitOffs"))
                size = int(member.findtext("BitSize"))
                end = max(end, offset + size)
                if member.findtext("Type") not in types and member.findtext("Type") not in BASE_TYPES:
                    self.problem("DataType %s SubItem type %s not defined" % (name, member.findtext("Type")))
            if int(bit_size) != end:
                self.problem("DataType %s BitSize %s, its SubItems end at %d" % (name, bit_size, end))
        for obj in dictionary.findall("Objects/Object"):
            type_name = obj.findtext("Type")
            if type_name is None:
                continue
            if type_name not in types:
                self.problem("Object %s Type %s names no DataType" % (obj.findtext("Index"), type_name))
                continue
            declared = types[type_name].findtext("BitSize")
            if obj.findtext("BitSize") is not None and declared is not None and obj.findtext("BitSize") != declared:
                self.problem("Object %s BitSize %s, its DataType %s" % (obj.findtext("Index"),
                                                                      obj.findtext("BitSize"), declared))

    def object_types(self, root):
        """(index, sub-index) -> set of (type, bits) over every Dictionary."""
        found = {}
        for dictionary in root.iter("Dictionary"):
            types = {t.findtext("Name"): t for t in dictionary.findall("DataTypes/DataType")}
            for obj in dictionary.findall("Objects/Object"):
                index = esi_number(obj.findtext("Index"))
                type_name = obj.findtext("Type")
                if type_name is None:
                    continue
                data_type = types.get(type_name)
                sub_items = data_type.findall("SubItem") if data_type is not None else []
                if not sub_items:
                    found.setdefault((index, 0), set()).add((type_name, int(obj.findtext("BitSize") or 0)))
                    continue
                for sub_item in sub_items:
                    if sub_item.findtext("Name") == "Elements":
                        array = types.get(sub_item.findtext("Type"))
                        count = int(array.findtext("ArrayInfo/Elements")) if array is not None else 0
                        base = array.findtext("BaseType") if array is not None else None
                        bits = int(array.findtext("BitSize") or 0) // max(count, 1) if array is not None else 0
                        for s in range(1, count + 1):
                            found.setdefault((index, s), set()).add((base, bits))
                    else:
                        s = int(sub_item.findtext("SubIdx"))
                        found.setdefault((index, s), set()).add((sub_item.findtext("Type"),
                                                                 int(sub_item.findtext("BitSize"))))
        return found

    def check_pdos(self, root, device):
        known = self.object_types(root)
        pdos = list(device.findall("RxPdo")) + list(device.findall("TxPdo"))
        for module in root.findall("Descriptions/Modules/Module"):
            pdos += module.findall("RxPdo") + module.findall("TxPdo") + module.findall("SafetyParaMapping")
        for pdo in pdos:
            if pdo.findtext("Index") is None:
                self.problem("%s without Index" % pdo.tag)
            for entry in pdo.findall("Entry"):
                index = esi_number(entry.findtext("Index"))
                bits = int(entry.findtext("BitLen"))
                if index == 0:
                    continue
                sub_index = int(entry.findtext("SubIndex"))
                data_type = entry.findtext("DataType")
                if (index, sub_index) not in known:
                    self.problem("PDO %s Entry #x%X:%d names no Object" % (pdo.findtext("Index"), index, sub_index))
                    continue
                described = known[(index, sub_index)]
                # A BOOLEAN is mapped as a byte where single bits are not allowed.
                acceptable = set(described)
                for type_name, size in described:
                    if type_name == "BOOL":
                        acceptable.add(("USINT", 8))
                if data_type == "WORD" and bits == 16 and any(size == 32 for _, size in described):
                    continue  # a 32-bit value carried as 16-bit halves
                if (data_type, bits) not in acceptable:
                    self.problem("PDO %s Entry #x%X:%d is %s/%d, the Object %s" % (
                        pdo.findtext("Index"), index, sub_index, data_type, bits, sorted(described)))

    def check_slots(self, device, module_idents):
        for ident in device.findall("Slots/Slot/ModuleIdent"):
            if esi_number(ident.text) not in module_idents:
                self.problem("Slot ModuleIdent %s names no Module" % ident.text)

    def check_sync_managers(self, device):
        sms = device.findall("Sm")
        sizes = {}
        for sm in sms:
            sizes[sm.get("StartAddress")] = int(sm.get("DefaultSize") or 0)
        for address, value, label in (("#x1100", self.expected.sm2, "SM2"), ("#x1300", self.expected.sm3, "SM3")):
            if value is not None and sizes.get(address) != value:
                self.problem("%s DefaultSize %s, expected %d" % (label, sizes.get(address), value))

    def check_crcs(self):
        pattern = re.compile(rb'<Module Crc32="#x([0-9A-Fa-f]{8})">(.*?</Module>)', re.S)
        for match in pattern.finditer(self.raw):
            stated = int(match.group(1), 16)
            computed = crc32_msb_first(match.group(2))
            if stated != computed:
                self.problem("Module Crc32 #x%08X, text gives #x%08X" % (stated, computed))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("file")
    for name in ("vendor", "product", "revision", "sm2", "sm3"):
        parser.add_argument("--" + name, type=lambda text: int(text, 0))
    arguments = parser.parse_args()
    with open(arguments.file, "rb") as document:
        raw = document.read()
    checker = Checker(raw, arguments)
    checker.run()
    for problem in checker.problems[:50]:
        print(problem)
    return 1 if checker.problems else 0


if __name__ == "__main__":
    sys.exit(main())
