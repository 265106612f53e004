#!/usr/bin/python3
"""A release's bill of materials against the SPDX 2.3 rules and against
the link that made its program:
    check_sbom.py [--self-test] <document> <program> <expected> <tarball> <epoch> <Debian architecture>
<expected> has a line for each member the link map shows taken from a
static library ("<path> <package> <version> <member>") and for each object
file loaded whole ("<path> <package> <version>"). Prints every failure and
exits 1 if there is any. With --self-test, the document must pass, and each
of a few doctored copies of it (DOCTORED) must fail with the failure named."""

import copy
import datetime
import functools
import hashlib
import json
import re
import shutil
import subprocess
import sys
import urllib.parse

from license_expression import ExpressionError, get_spdx_licensing


@functools.lru_cache(maxsize=None)
def digest(name, algorithm="sha256"):
    return hashlib.new(algorithm, open(name, "rb").read()).hexdigest()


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
# A CPE 2.3 formatted string (NIST IR 7695): eleven attributes, each * or -
# or letters, digits, "-", "." and "_" with any other character quoted by a
# backslash, "?" and "*" only at the ends; the language a language tag.
CPE_VALUE = r"(\?*|\*?)([A-Za-z0-9._-]|\\[\\*?!\"#$%&'()+,/:;<=>@\[\]^`{|}~])+(\?*|\*?)|[*-]"
CPE23 = re.compile(rf"cpe:2\.3:[aho*-](:({CPE_VALUE})){{5}}:([A-Za-z]{{2,3}}(-([A-Za-z]{{2}}|\d{{3}}))?|[*-])"
                   rf"(:({CPE_VALUE})){{4}}")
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

# The licence of each package linked in: what its linked part is under, not
# every licence of its copyright file (MinGW-w64's runtime and winpthreads
# are under permissive licences; its tools, which are not linked, under the GPL).
GCC_RUNTIME = "GPL-3.0-or-later WITH GCC-exception-3.1"
LINKED_LICENCES = [
    (r"libc6-dev(-\S+-cross)?", lambda e: e == "LGPL-2.1-or-later"),
    (r"lib(stdc\+\+|gcc)-\d+-dev(-\S+-cross)?|g(cc|\+\+)-mingw-w64-\S+", lambda e: e == GCC_RUNTIME),
    (r"mingw-w64-\S+-dev", lambda e: "ZPL-2.1" in e.split(" AND ") and "GPL" not in e),
]


def upstream_cpe_version(debian_version):
    """The upstream part of a Debian version as a CPE 2.3 version: no epoch,
    no revision, no repack mark, other characters than letters, digits, "-",
    "." and "_" quoted."""
    version = re.sub(r"^\d+:", "", debian_version)
    version = version.rsplit("-", 1)[0] if "-" in version else version
    version = re.sub(r"[+~.](dfsg|ds)\d*$", "", version)
    return re.sub(r"([^A-Za-z0-9._-])", r"\\\1", version)


def run_time_libraries(program, arch):
    """What the program loads at run time by name: a Windows program's
    import table, an ELF program's NEEDED entries."""
    if arch == "windows":
        text = subprocess.run([shutil.which("x86_64-w64-mingw32-objdump") or "objdump", "-p", program],
                              capture_output=True, text=True, check=True).stdout
        return set(re.findall(r"^\s*DLL Name: (\S+)$", text, re.M))
    text = subprocess.run(["readelf", "-d", "-W", program], capture_output=True, text=True, check=True).stdout
    return set(re.findall(r"\(NEEDED\)\s+Shared library: \[([^]]+)\]", text))


def dpkg_md5(package, name):
    """The MD5 of a file as its Debian package unpacked it (its md5sums)."""
    control = subprocess.run(["dpkg-query", "--control-path", package, "md5sums"],
                             capture_output=True, text=True).stdout.strip()
    for line in open(control) if control else []:
        value, _, path = line.rstrip("\n").partition("  ")
        if "/" + path == name:
            return value
    return None


def failures(doc, context):
    """Every rule the document breaks, in words."""
    program, wanted, tarball, epoch, arch, loaded = context
    bad = []

    def expect(what, ok):
        if not ok:
            bad.append(what)

    def required(where, element, *fields):
        for field in fields:
            expect(f"{where}: the required field {field}", element.get(field) not in (None, "", []))

    declared_refs = {e.get("licenseId") for e in doc.get("hasExtractedLicensingInfos", [])}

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
            length = CHECKSUM_LENGTHS.get(algorithm, 0)
            expect(f"{where}: a {algorithm} checksum of its length in hex",
                   length and re.fullmatch(f"[0-9a-f]{{{length}}}", value))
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
    refs = [e.get("licenseId") for e in doc.get("hasExtractedLicensingInfos", [])]
    expect("each extracted licence once", len(refs) == len(set(refs)))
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
        # filesAnalyzed is true where it is left out.
        analysed = package.get("filesAnalyzed", True)
        expect(f"{where}: a packageVerificationCode if and only if filesAnalyzed",
               analysed == ("packageVerificationCode" in package))
        expect(f"{where}: hasFiles only if filesAnalyzed", analysed or not package.get("hasFiles"))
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
    file_ids = {}
    for element in doc.get("files", []):
        where = f"file {element.get('SPDXID')}"
        required(where, element, "SPDXID", "fileName", "checksums")
        files[element.get("fileName")] = element
        file_ids[element.get("SPDXID")] = element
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
    def related(source, kind):
        return {o for s, t, o in links if s == source and t == kind}

    described = set(doc.get("documentDescribes", [])) | related("SPDXRef-DOCUMENT", "DESCRIBES")
    expect("the document describes an element of it (documentDescribes or DESCRIBES)", described & set(ids))

    # A package's files: those it has (hasFiles) or contains; one whose files
    # were not analysed has none, and an analysed one's verification code is
    # that of its files' SHA1s (but those it excludes).
    for package_id, package in packages.items():
        contained = set(package.get("hasFiles", [])) | related(package_id, "CONTAINS")
        contained |= {s for s, t, o in links if o == package_id and t == "CONTAINED_BY"}
        contained &= set(file_ids)
        if not package.get("filesAnalyzed", True):
            expect(f"package {package_id}: contains no file, its files not analysed ({sorted(contained)})",
                   not contained)
            continue
        code = package.get("packageVerificationCode", {})
        excluded = set(code.get("packageVerificationCodeExcludedFiles", []))
        sha1s = sorted(checksums("", file_ids[f]).get("SHA1", "") for f in contained
                       if file_ids[f].get("fileName") not in excluded)
        expect(f"package {package_id}: the packageVerificationCode of its files",
               code.get("packageVerificationCodeValue") == hashlib.sha1("".join(sha1s).encode()).hexdigest())

    # --- What it names ---------------------------------------------------------
    program_package = packages.get("SPDXRef-velmorick", {})
    expect("the document describes the program", "SPDXRef-velmorick" in described)
    expect("the program by its SHA-256", checksums("the program", program_package).get("SHA256") == digest(program))
    tool = f"Tool: velmorick-sbom-{program_package.get('versionInfo')}"
    expect(f"created by {tool!r}, the tool with its version", tool in info.get("creators", []))
    source = [p for p in packages.values() if checksums("", p).get("SHA256") == digest(tarball)]
    expect("the source tarball by its SHA-256, the program generated from it",
           source and ("SPDXRef-velmorick", "GENERATED_FROM", source[0]["SPDXID"]) in links)

    # Exactly the files of the link map, each unpacked from its package at
    # its version and unchanged, with exactly the members the link took.
    expect("a static library to look for", wanted)
    named = {name[1:] for name in files}
    for missing in sorted(set(wanted) - named):
        bad.append(f"{missing}: the link took it, the document does not name it")
    for extra in sorted(named - set(wanted)):
        bad.append(f"{extra}: the document names it, the link took nothing of it")
    for name in sorted(set(wanted) & named):
        package, version, members = wanted[name]
        element = files["." + name]
        expect(f"{name} by its SHA-256", checksums(name, element).get("SHA256") == digest(name))
        expect(f"{name} as {package} unpacked it (dpkg's MD5)", dpkg_md5(package, name) == digest(name, "md5"))
        comment = element.get("comment", "")
        listed = set(comment[len("Members linked: "):].split()) if comment.startswith("Members linked: ") else set()
        expect(f"{name}: the members linked, {sorted(members - listed)} missing, {sorted(listed - members)} extra",
               listed == members)
        holders = [packages[o] for o in related(element["SPDXID"], "EXPANDED_FROM_ARCHIVE") if o in packages]
        expect(f"{name} unpacked from {package} {version}",
               any(p["name"] == package and p["versionInfo"] == version for p in holders))
        expect(f"the program statically linked with {package}",
               any(("SPDXRef-velmorick", "STATIC_LINK", p["SPDXID"]) in links for p in holders))

    # Each Debian package of the program: its upstream project (a CPE at the
    # upstream version and a package URL that is not Debian's) beside its
    # Debian package URL, which names the architecture the files were built
    # for; the licences of the package, the known ones of its upstream.
    for package in packages.values():
        if not package["SPDXID"].startswith("SPDXRef-deb-"):
            continue
        refs = [r["referenceLocator"] for r in package.get("externalRefs", [])]
        where = package["name"]
        version = upstream_cpe_version(package.get("versionInfo", ""))
        expect(f"{where}: a CPE of its upstream project at its upstream version, {version}",
               any(r.startswith("cpe:2.3:a:") and r.split(":")[5] == version for r in refs))
        expect(f"{where}: a package URL of its upstream project",
               any(r.startswith("pkg:") and not r.startswith("pkg:deb/") for r in refs))
        debian = [r for r in refs if r.startswith("pkg:deb/debian/")]
        expect(f"{where}: one Debian package URL", len(debian) == 1)
        # A cross package's version is its architecture's package's with a
        # mark (2.36-8cross1), which the package URL, naming that package, drops.
        version = re.sub(r"cross\d+$", "", package.get("versionInfo", "")) if where.endswith("-cross") else \
            package.get("versionInfo")
        expect(f"{where}: its Debian package URL at its Debian version, {version}",
               debian and urllib.parse.unquote(re.sub(r"^[^@]*@|\?.*$", "", debian[0])) == version)
        if arch != "windows" and package["name"].endswith("-cross"):
            expect(f"{where}: its Debian package URL names {arch}, not all",
                   debian and f"arch={arch}" in debian[0] and "-cross@" not in debian[0])
        for field in ("licenseDeclared", "licenseConcluded"):
            expect(f"{where}: a {field}", package.get(field) not in (None, "NOASSERTION", "NONE"))

    for package in packages.values():
        expect(f"{package['name']}: a licence or the reason there is none",
               package.get("licenseDeclared") != "NOASSERTION" or package.get("licenseComments"))
        if ("SPDXRef-velmorick", "STATIC_LINK", package["SPDXID"]) not in links:
            continue
        rules = [ok for pattern, ok in LINKED_LICENCES if re.fullmatch(pattern, package["name"])]
        for field in ("licenseDeclared", "licenseConcluded"):
            expect(f"{package['name']}: a {field} known of what it links in, not {package.get(field)!r}",
                   rules and rules[0](package.get(field, "")))

    # The libraries it loads at run time: exactly those the program names.
    dynamic = {packages[o]["name"] for o in related("SPDXRef-velmorick", "DYNAMIC_LINK") if o in packages}
    expect(f"the run-time libraries, {sorted(loaded - dynamic)} missing, {sorted(dynamic - loaded)} extra",
           dynamic == loaded)

    # The compiler and binutils that built it, and the C library.
    comment = info.get("comment", "")
    for role in ("compiler", "binutils", "C library"):
        expect(f"creationInfo names the {role} that built the program", f"{role} " in comment)
    tools = [s for s, t, o in links if t == "BUILD_TOOL_OF" and o == "SPDXRef-velmorick"]
    expect("the compiler and binutils, each a BUILD_TOOL_OF the program", len(tools) >= 2)
    return bad


# --- Doctored copies, each breaking one rule --------------------------------------
def linked(doc):
    """The first Debian package linked in."""
    ids = {r["relatedSpdxElement"] for r in doc["relationships"] if r["relationshipType"] == "STATIC_LINK"}
    return next(p for p in doc["packages"] if p["SPDXID"] in ids and p["SPDXID"].startswith("SPDXRef-deb-"))


def relate(doc, source, kind, target):
    doc["relationships"].append({"spdxElementId": source, "relationshipType": kind, "relatedSpdxElement": target})


def reference(doc, prefix):
    """The first package linked in's external reference of that prefix."""
    return next(r for r in linked(doc)["externalRefs"] if r["referenceLocator"].startswith(prefix))


DOCTORED = [
    ("a package not analysed containing a file", "contains no file",
     lambda d: relate(d, linked(d)["SPDXID"], "CONTAINS", d["files"][0]["SPDXID"])),
    ("a package not analysed with hasFiles", "hasFiles only if",
     lambda d: linked(d).update(hasFiles=[d["files"][0]["SPDXID"]])),
    ("a package analysed without a verification code", "packageVerificationCode if",
     lambda d: linked(d).pop("filesAnalyzed")),
    ("a package not analysed with a verification code", "packageVerificationCode if",
     lambda d: linked(d).update(packageVerificationCode={"packageVerificationCodeValue": "0" * 40})),
    ("a licence that does not parse", "no SPDX expression", lambda d: linked(d).update(licenseConcluded="MIT AND (")),
    ("a LicenseRef not given", "given in hasExtractedLicensingInfos",
     lambda d: linked(d).update(licenseDeclared="LicenseRef-x")),
    ("a licence not concluded", "a licenseConcluded", lambda d: linked(d).update(licenseConcluded="NOASSERTION")),
    ("a relationship to no element", "between defined elements",
     lambda d: relate(d, "SPDXRef-velmorick", "OTHER", "SPDXRef-x")),
    ("nothing described", "describes an element", lambda d: d.update(relationships=[
        r for r in d["relationships"] if r["relationshipType"] != "DESCRIBES"])),
    ("an SPDXID twice", "every SPDXID once", lambda d: d["packages"].append(dict(d["packages"][0]))),
    ("a tool without its version", "the tool with its version",
     lambda d: d["creationInfo"].update(creators=["Tool: velmorick-sbom"])),
    ("a CPE's version with + unquoted", "a CPE 2.3 name",
     lambda d: reference(d, "cpe:").update(referenceLocator="cpe:2.3:a:gnu:gcc:12+1:*:*:*:*:*:*:*")),
    ("a CPE of the Debian version", "at its upstream version",
     lambda d: reference(d, "cpe:").update(referenceLocator="cpe:2.3:a:gnu:gcc:12-1:*:*:*:*:*:*:*")),
    ("a Debian package URL at the upstream version", "at its Debian version",
     lambda d: reference(d, "pkg:deb/").update(
         referenceLocator=re.sub(r"@[^?]*", "@12.2.0", reference(d, "pkg:deb/")["referenceLocator"]))),
    ("a run-time library the program does not load", "extra", lambda d: (
        d["packages"].append({"SPDXID": "SPDXRef-system-x.dll", "name": "x.dll", "downloadLocation": "NOASSERTION",
                              "filesAnalyzed": False}),
        relate(d, "SPDXRef-velmorick", "DYNAMIC_LINK", "SPDXRef-system-x.dll"))),
]


def self_test(doc, context):
    """The failures of the check itself: a doctored copy that passes."""
    bad = []
    for what, failure, doctor in DOCTORED:
        doctored = copy.deepcopy(doc)
        doctor(doctored)
        if not any(failure in line for line in failures(doctored, context)):
            bad.append(f"the check passes a document with {what} (no failure saying {failure!r})")
    return bad


def main():
    arguments = sys.argv[1:]
    testing = arguments[:1] == ["--self-test"]
    path, program, expected_file, tarball, epoch, arch = arguments[testing:]
    wanted = {}
    for line in open(expected_file):
        name, package, version, *member = line.split()
        wanted.setdefault(name, (package, version, set()))[2].update(member)
    context = (program, wanted, tarball, epoch, arch, run_time_libraries(program, arch))
    doc = json.load(open(path))
    bad = failures(doc, context)
    if testing and not bad:
        bad = self_test(doc, context)
    print("\n".join(bad))
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
