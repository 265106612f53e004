#!/usr/bin/python3
"""A release's bill of materials against the SPDX 2.3 rules and against
the link that made its program:
    check_sbom.py <document> <program> <expected> <tarball> <epoch> <Debian architecture>
<expected> has a line for each member the link map shows taken from a
static library ("<path> <package> <version> <member>") and for each object
file loaded whole ("<path> <package> <version>"). Prints every failure and
exits 1 if there is any."""

import datetime
import hashlib
import json
import re
import sys

from license_expression import ExpressionError, get_spdx_licensing

path, program, expected_file, tarball, epoch, arch = sys.argv[1:]
doc = json.load(open(path))
bad = []


def expect(what, ok):
    if not ok:
        bad.append(what)


def sha256(name):
    return hashlib.sha256(open(name, "rb").read()).hexdigest()


# --- SPDX 2.3: the fields every element must have, and the form of each ---
ID = re.compile(r"SPDXRef-[A-Za-z0-9.-]+")
CREATOR = re.compile(r"(Person|Organization|Tool): .+")
AGENT = re.compile(r"NOASSERTION|(Person|Organization): .+")
DATE = re.compile(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ")
CHECKSUM_LENGTHS = {"SHA1": 40, "SHA224": 56, "SHA256": 64, "SHA384": 96, "SHA512": 128, "MD5": 32}
PURPOSES = {"APPLICATION", "FRAMEWORK", "LIBRARY", "CONTAINER", "OPERATING-SYSTEM", "DEVICE", "FIRMWARE",
            "SOURCE", "ARCHIVE", "FILE", "INSTALL", "OTHER"}
FILE_TYPES = {"SOURCE", "BINARY", "ARCHIVE", "APPLICATION", "AUDIO", "IMAGE", "TEXT", "VIDEO",
              "DOCUMENTATION", "SPDX", "OTHER"}
REFERENCE_TYPES = {
    "SECURITY": {"cpe22Type", "cpe23Type", "advisory", "fix", "url", "swid"},
    "PACKAGE-MANAGER": {"maven-central", "npm", "nuget", "bower", "purl"},
    "PERSISTENT-ID": {"swh", "gitoid"},
    "OTHER": None,
}
CPE23 = re.compile(r"cpe:2\.3:[aho\*-](:[^:\s]+){10}")
PURL = re.compile(r"pkg:[a-z][a-z0-9.+-]*/[^\s@?#]+(@[^\s?#]+)?(\?[^\s#]+)?(#\S+)?")
RELATIONSHIPS = set("""DESCRIBES DESCRIBED_BY CONTAINS CONTAINED_BY DEPENDS_ON DEPENDENCY_OF
DEPENDENCY_MANIFEST_OF BUILD_DEPENDENCY_OF DEV_DEPENDENCY_OF OPTIONAL_DEPENDENCY_OF
PROVIDED_DEPENDENCY_OF TEST_DEPENDENCY_OF RUNTIME_DEPENDENCY_OF EXAMPLE_OF GENERATES GENERATED_FROM
ANCESTOR_OF DESCENDANT_OF VARIANT_OF DISTRIBUTION_ARTIFACT PATCH_FOR PATCH_APPLIED COPY_OF FILE_ADDED
FILE_DELETED FILE_MODIFIED EXPANDED_FROM_ARCHIVE DYNAMIC_LINK STATIC_LINK DATA_FILE_OF TEST_CASE_OF
BUILD_TOOL_OF DEV_TOOL_OF TEST_OF TEST_TOOL_OF DOCUMENTATION_OF OPTIONAL_COMPONENT_OF METAFILE_OF
PACKAGE_OF AMENDS PREREQUISITE_FOR HAS_PREREQUISITE REQUIREMENT_DESCRIPTION_FOR SPECIFICATION_FOR
OTHER""".split())
licensing = get_spdx_licensing()
declared_refs = {e.get("licenseId") for e in doc.get("hasExtractedLicensingInfos", [])}


def required(where, element, *fields):
    for field in fields:
        expect(f"{where}: the required field {field}", element.get(field) not in (None, "", []))


def licence_field(where, value):
    if value in (None, "NOASSERTION", "NONE"):
        return
    try:
        parsed = licensing.parse(value, validate=False)
        unknown = [key for key in licensing.unknown_license_keys(parsed) if not key.startswith("LicenseRef-")]
    except ExpressionError as error:
        bad.append(f"{where}: the licence {value!r} is no SPDX expression ({error})")
        return
    expect(f"{where}: {value!r} names no licence SPDX lists: {unknown}", not unknown)
    for ref in re.findall(r"LicenseRef-[A-Za-z0-9.-]+", value):
        expect(f"{where}: {ref} is given in hasExtractedLicensingInfos", ref in declared_refs)


def checksums(where, element, need_sha1=False):
    sums = {c.get("algorithm"): c.get("checksumValue", "") for c in element.get("checksums", [])}
    for algorithm, value in sums.items():
        expect(f"{where}: a {algorithm} checksum of its length in hex",
               algorithm in CHECKSUM_LENGTHS and re.fullmatch(f"[0-9a-f]{{{CHECKSUM_LENGTHS.get(algorithm, 0)}}}", value))
    if need_sha1:
        expect(f"{where}: a SHA1 checksum (required of a file)", "SHA1" in sums)
    return sums


required("the document", doc, "spdxVersion", "dataLicense", "SPDXID", "name", "documentNamespace", "creationInfo")
expect("spdxVersion SPDX-2.3", doc.get("spdxVersion") == "SPDX-2.3")
expect("dataLicense CC0-1.0", doc.get("dataLicense") == "CC0-1.0")
expect("the document's SPDXID SPDXRef-DOCUMENT", doc.get("SPDXID") == "SPDXRef-DOCUMENT")
expect("a documentNamespace: an absolute URI without a fragment",
       re.fullmatch(r"https?://[^\s#]+", doc.get("documentNamespace", "")))
info = doc.get("creationInfo", {})
required("creationInfo", info, "created", "creators")
expect("created in the form YYYY-MM-DDThh:mm:ssZ", DATE.fullmatch(info.get("created", "")))
created = datetime.datetime.fromtimestamp(int(epoch), datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")
expect(f"created {created}, SOURCE_DATE_EPOCH", info.get("created") == created)
for creator in info.get("creators", []):
    expect(f"creator {creator!r} a Person, Organization or Tool", CREATOR.fullmatch(creator))
for extracted in doc.get("hasExtractedLicensingInfos", []):
    required("an extracted licence", extracted, "licenseId", "extractedText")
    expect(f"{extracted.get('licenseId')}: a LicenseRef- identifier",
           re.fullmatch(r"LicenseRef-[A-Za-z0-9.-]+", extracted.get("licenseId", "")))

packages = {}
for package in doc.get("packages", []):
    where = f"package {package.get('SPDXID')}"
    required(where, package, "SPDXID", "name", "downloadLocation")
    packages[package.get("SPDXID")] = package
    expect(f"{where}: an SPDXID of SPDXRef- and letters, digits, . and -", ID.fullmatch(package.get("SPDXID", "")))
    expect(f"{where}: filesAnalyzed false, or a verification code",
           package.get("filesAnalyzed") is False or "packageVerificationCode" in package)
    location = package.get("downloadLocation", "")
    expect(f"{where}: downloadLocation NONE, NOASSERTION or a URL",
           location in ("NONE", "NOASSERTION") or re.fullmatch(r"(https?|ftp|git\+https)://\S+", location))
    for field in ("supplier", "originator"):
        if field in package:
            expect(f"{where}: {field} a Person, an Organization or NOASSERTION", AGENT.fullmatch(package[field]))
    if "primaryPackagePurpose" in package:
        expect(f"{where}: a primaryPackagePurpose of SPDX's", package["primaryPackagePurpose"] in PURPOSES)
    for field in ("licenseConcluded", "licenseDeclared"):
        licence_field(f"{where}: {field}", package.get(field))
    checksums(where, package)
    for ref in package.get("externalRefs", []):
        required(f"{where}: an external reference", ref, "referenceCategory", "referenceType", "referenceLocator")
        types = REFERENCE_TYPES.get(ref.get("referenceCategory"), set())
        expect(f"{where}: {ref.get('referenceType')} a type of {ref.get('referenceCategory')}",
               types is None or ref.get("referenceType") in types)
        locator = ref.get("referenceLocator", "")
        if ref.get("referenceType") == "cpe23Type":
            expect(f"{where}: {locator} a CPE 2.3 name", CPE23.fullmatch(locator))
        if ref.get("referenceType") == "purl":
            expect(f"{where}: {locator} a package URL", PURL.fullmatch(locator))

files = {}
for element in doc.get("files", []):
    where = f"file {element.get('SPDXID')}"
    required(where, element, "SPDXID", "fileName", "checksums")
    files[element.get("fileName")] = element
    expect(f"{where}: an SPDXID of SPDXRef- and letters, digits, . and -", ID.fullmatch(element.get("SPDXID", "")))
    expect(f"{where}: a fileName relative to the root, ./...", element.get("fileName", "").startswith("./"))
    for kind in element.get("fileTypes", []):
        expect(f"{where}: a file type of SPDX's", kind in FILE_TYPES)
    licence_field(f"{where}: licenseConcluded", element.get("licenseConcluded"))
    checksums(where, element, need_sha1=True)

ids = [e.get("SPDXID") for e in doc.get("packages", []) + doc.get("files", [])] + ["SPDXRef-DOCUMENT"]
expect("every SPDXID once", len(ids) == len(set(ids)))
links = set()
for r in doc.get("relationships", []):
    required("a relationship", r, "spdxElementId", "relationshipType", "relatedSpdxElement")
    expect(f"relationship {r}: a type of SPDX's", r.get("relationshipType") in RELATIONSHIPS)
    expect(f"relationship {r} between defined elements",
           r.get("spdxElementId") in ids and r.get("relatedSpdxElement") in ids)
    links.add((r.get("spdxElementId"), r.get("relationshipType"), r.get("relatedSpdxElement")))

# --- What it names --------------------------------------------------------------
expect("the document describes the program", ("SPDXRef-DOCUMENT", "DESCRIBES", "SPDXRef-velmorick") in links)
program_package = packages.get("SPDXRef-velmorick", {})
expect("the program by its SHA-256", checksums("the program", program_package).get("SHA256") == sha256(program))
source = [p for p in packages.values() if checksums("", p).get("SHA256") == sha256(tarball)]
expect("the source tarball by its SHA-256, the program generated from it",
       source and ("SPDXRef-velmorick", "GENERATED_FROM", source[0]["SPDXID"]) in links)

# Exactly the files of the link map, each in its package at its version,
# with exactly the members the link took.
wanted = {}
for line in open(expected_file):
    name, package, version, *member = line.split()
    entry = wanted.setdefault(name, (package, version, set()))
    entry[2].update(member)
expect("a static library to look for", wanted)
named = {name[1:] for name in files}
for missing in sorted(set(wanted) - named):
    bad.append(f"{missing}: the link took it, the document does not name it")
for extra in sorted(named - set(wanted)):
    bad.append(f"{extra}: the document names it, the link took nothing of it")
for name in sorted(set(wanted) & named):
    package, version, members = wanted[name]
    element = files["." + name]
    expect(f"{name} by its SHA-256", checksums(name, element).get("SHA256") == sha256(name))
    comment = element.get("comment", "")
    listed = set(comment[len("Members linked: "):].split()) if comment.startswith("Members linked: ") else set()
    expect(f"{name}: the members linked, {sorted(members - listed)} missing, {sorted(listed - members)} extra",
           listed == members)
    holders = [packages[s] for s, t, o in links if t == "CONTAINS" and o == element["SPDXID"] and s in packages]
    expect(f"{name} in {package} {version}", any(p["name"] == package and p["versionInfo"] == version for p in holders))
    expect(f"the program statically linked with {package}",
           any(("SPDXRef-velmorick", "STATIC_LINK", p["SPDXID"]) in links for p in holders))

# Each Debian package of the program: its upstream project (a CPE and a
# package URL that is not Debian's) beside its Debian package URL, which
# names the architecture the files were built for.
for package in packages.values():
    if not package["SPDXID"].startswith("SPDXRef-deb-"):
        continue
    refs = [r["referenceLocator"] for r in package.get("externalRefs", [])]
    where = package["name"]
    expect(f"{where}: a CPE of its upstream project", any(r.startswith("cpe:2.3:a:") for r in refs))
    expect(f"{where}: a package URL of its upstream project",
           any(r.startswith("pkg:") and not r.startswith("pkg:deb/") for r in refs))
    debian = [r for r in refs if r.startswith("pkg:deb/debian/")]
    expect(f"{where}: one Debian package URL", len(debian) == 1)
    if arch != "windows" and package["name"].endswith("-cross"):
        expect(f"{where}: its Debian package URL names {arch}, not all",
               debian and f"arch={arch}" in debian[0] and "-cross@" not in debian[0])
    expect(f"{where}: a licence or the reason there is none",
           package.get("licenseDeclared") != "NOASSERTION" or package.get("licenseComments"))

# The licence of each package linked in: what its linked part is under, not
# every licence of its copyright file (MinGW-w64's runtime and winpthreads
# are under permissive licences; its tools, which are not linked, under the GPL).
GCC_RUNTIME = "GPL-3.0-or-later WITH GCC-exception-3.1"
LINKED_LICENCES = [
    (r"libc6-dev(-\S+-cross)?", lambda e: e == "LGPL-2.1-or-later"),
    (r"lib(stdc\+\+|gcc)-\d+-dev(-\S+-cross)?|g(cc|\+\+)-mingw-w64-\S+", lambda e: e == GCC_RUNTIME),
    (r"mingw-w64-\S+-dev", lambda e: "ZPL-2.1" in e.split(" AND ") and "GPL" not in e),
]
for package in packages.values():
    if ("SPDXRef-velmorick", "STATIC_LINK", package["SPDXID"]) not in links:
        continue
    rules = [ok for pattern, ok in LINKED_LICENCES if re.fullmatch(pattern, package["name"])]
    expect(f"{package['name']}: a licence known of what it links in, not {package.get('licenseDeclared')!r}",
           rules and rules[0](package.get("licenseDeclared", "")))

# The compiler and binutils that built it, and the C library.
comment = info.get("comment", "")
for role in ("compiler", "binutils", "C library"):
    expect(f"creationInfo names the {role} that built the program", f"{role} " in comment)
tools = [s for s, t, o in links if t == "BUILD_TOOL_OF" and o == "SPDXRef-velmorick"]
expect("the compiler and binutils, each a BUILD_TOOL_OF the program", len(tools) >= 2)

print("\n".join(bad))
sys.exit(1 if bad else 0)
