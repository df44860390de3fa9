#!/usr/bin/env python3
"""Opens the full Word report of the sample inspection with python-docx, an independent
reader of .docx files, and checks what it finds: paragraph texts and styles, tables, inline
pictures, page header and footer.

With --signed, checks the report of the signed sample instead: the captions under their
photos and the sign-off block that ends it, with its two signature pictures.

Usage: check_docx.py [--signed] REPORT.docx. Exits 77 (skipped) when the docx module is missing, or 1
when HULLMARK_REQUIRE_TOOLS is set (test.sh sets it: it installs python3-docx)."""

import os
import sys

try:
    import docx
except ImportError:
    if os.environ.get("HULLMARK_REQUIRE_TOOLS", "0") not in ("", "0"):
        print("python-docx (python3-docx) is not installed, and HULLMARK_REQUIRE_TOOLS is set")
        sys.exit(1)
    print("python-docx is not installed: skipped")
    sys.exit(77)

EMU_PER_PIXEL = 9525
CHECK = "\u2713"

# (style, text) of every body paragraph outside tables; "" for spacers, rules and pictures.
PARAGRAPHS = [
    ("Normal", ""),  # logo
    ("Title", "Hullmark Report 17.1"),
    ("Normal", ""),
    ("Normal", ""),  # spacer after the header table
    ("Normal", "Answered 7 of 9 topics  -  2 finding(s)  -  2 job(s)  -  Draft"),
    ("Normal", ""),
    ("Normal", "This report covers the inspection of the vessel."),
    ("Normal", ""),
    ("Normal", "Findings are listed at the end."),
    ("Normal", ""),
    ("Heading 1", "1. Documents"),
    ("Normal", "1.1  Certificates valid   Yes  " + CHECK),
    ("Normal", "Remarks: All originals on board"),
    ("Normal", ""),
    ("Normal", ""),
    ("Normal", ""),
    ("Normal", "1.2  Last survey   05 Mar 2026  " + CHECK),
    ("Normal", ""),
    ("Normal", "1.3  Last fire drill   04 Mar 2026 09:30  " + CHECK),
    ("Normal", ""),
    ("Normal", "1.4  Crew change   06 Mar 2026  " + CHECK),
    ("Normal", ""),
    ("Normal", "1.5  Dry dock period   01 Feb 2026 - 10 Feb 2026  " + CHECK),
    ("Normal", ""),
    ("Heading 1", "2. Deck"),
    ("Normal", "2.1  Hatch covers tight   No  " + CHECK),
    ("Normal", "Finding:  Corroded hatch seal   (due 01 Apr 2026)"),
    ("Normal", "Job: Replace hatch seal  (due 15 Apr 2026)"),
    ("Normal", ""),
    ("Normal", ""),
    ("Normal", "2.2  Ballast tanks   Skipped / N/A"),
    ("Normal", "Remarks: Tanks full"),
    ("Normal", ""),
    ("Normal", "2.3  Mooring lines   Not answered"),
    ("Normal", ""),
    ("Normal", "General condition   Good  " + CHECK),
    ("Normal", ""),
    ("Heading 1", "Findings"),
    ("Heading 2", "FINDING 1"),
    ("Normal", ""),
    ("Normal", ""),
    ("Heading 2", "FINDING 2"),
    ("Normal", ""),
    ("Heading 1", "Jobs"),
    ("Heading 2", "1.  Replace hatch seal"),
    ("Normal", ""),
    ("Normal", ""),
    ("Heading 2", "2.  Paint bulwark"),
    ("Normal", ""),
]

TABLES = [
    [["Vessel", "M/V Alpha"], ["Date", "05 Mar 2026 - 07 Mar 2026"], ["Place", ""],
     ["Arrival", "05 Mar 2026 14:07"], ["Master", "J. Smith"]],
    [["Description", "Corroded hatch seal"], ["Notes", "Seal torn at the forward end."],
     ["Type", "Non-conformity"], ["Category", "Deck"], ["Subcategory", "Hatches"], ["Topic", "2.1"],
     ["Department", "Deck"], ["Due Date", "01 Apr 2026"], ["Status", "Overdue since 01 Apr 2026"]],
    [["Description", "Oil stain on deck"], ["Notes", ""], ["Type", ""], ["Category", ""],
     ["Subcategory", ""], ["Topic", ""], ["Department", ""], ["Due Date", ""], ["Status", "Open"]],
    [["Job Type", "Repair"], ["Topic", "2.1"], ["Due Date", "15 Apr 2026"], ["Department", "Deck"],
     ["Vessel", "M/V Alpha"], ["Status", "Open"], ["Description", "Order two seals."]],
    [["Status", "Open"]],
]

# Display sizes in pixels: the logo, the shared and the portrait photo under 1.1, the shared
# photo under 2.1, the finding photo and the job photo.
PICTURES = [(160, 40), (260, 195), (260, 416), (260, 195), (260, 195), (260, 195)]


# The end of the signed report: (style, text) of each paragraph of the sign-off block.
SIGN_OFF = [
    ("Heading 1", "Sign-off"),
    ("Heading 2", "Attending superintendent"),
    ("Normal", "J. Smith"),
    ("Normal", ""),  # signature
    ("Normal", "Signed 05 Mar 2026 16:20"),
    ("Normal", ""),
    ("Heading 2", "Master"),
    ("Normal", "A. Master"),
    ("Normal", ""),  # signature
    ("Normal", "Signed 05 Mar 2026 16:25"),
    ("Normal", ""),
    ("Heading 2", "Chief engineer"),
    ("Normal", "Name:"),
    ("Normal", ""),
    ("Normal", "_" * 40),  # the line to sign on paper
    ("Normal", ""),
]


def check(failures, what, actual, expected):
    if actual != expected:
        failures.append(f"{what}:\n  actual   {actual!r}\n  expected {expected!r}")


def main(path):
    document = docx.Document(path)
    failures = []

    paragraphs = [(p.style.name, p.text) for p in document.paragraphs]
    check(failures, "paragraph count", len(paragraphs), len(PARAGRAPHS))
    for i, (actual, expected) in enumerate(zip(paragraphs, PARAGRAPHS)):
        check(failures, f"paragraph {i}", actual, expected)

    tables = [[[cell.text for cell in row.cells] for row in table.rows] for table in document.tables]
    check(failures, "tables", tables, TABLES)

    pictures = [(shape.width / EMU_PER_PIXEL, shape.height / EMU_PER_PIXEL) for shape in document.inline_shapes]
    check(failures, "pictures", pictures, [(float(w), float(h)) for w, h in PICTURES])

    section = document.sections[0]
    check(failures, "page size (mm)", (round(section.page_width.mm), round(section.page_height.mm)), (210, 297))
    check(failures, "header", [p.text for p in section.header.paragraphs],
          ["Form No: 17.1      Issue B date: 31/12/2018      Authorized By: MD"])
    # The page number and count are fields, which python-docx does not evaluate.
    check(failures, "footer", [p.text for p in section.footer.paragraphs], ["Rev.02 dd 31.05.2023\tPage  of "])

    title = document.styles["Title"].font
    check(failures, "title style", (title.bold, title.size.pt, str(title.color.rgb)), (True, 20.0, "1B3A6B"))

    if failures:
        print("\n".join(failures))
        return 1
    print(f"{path}: {len(paragraphs)} paragraphs, {len(tables)} tables, {len(pictures)} pictures as expected")
    return 0


def main_signed(path):
    document = docx.Document(path)
    failures = []
    paragraphs = [(p.style.name, p.text) for p in document.paragraphs]
    check(failures, "sign-off block", paragraphs[-len(SIGN_OFF):], SIGN_OFF)
    texts = [text for _, text in paragraphs]
    # The shared photo is under two topics; a caption stored with a line break prints as one line.
    check(failures, "shared photo captions", texts.count("Hatch seal, forward end"), 2)
    check(failures, "finding photo caption", texts.count("Seal torn"), 1)
    pictures = [(shape.width / EMU_PER_PIXEL, shape.height / EMU_PER_PIXEL) for shape in document.inline_shapes]
    check(failures, "picture count", len(pictures), len(PICTURES) + 2)
    check(failures, "signature pictures", [(round(w), round(h)) for w, h in pictures[-2:]], [(220, 73)] * 2)
    if failures:
        print("\n".join(failures))
        return 1
    print(f"{path}: sign-off block, captions and {len(pictures)} pictures as expected")
    return 0


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--signed":
        sys.exit(main_signed(sys.argv[2]))
    if len(sys.argv) != 2:
        print(__doc__)
        sys.exit(2)
    sys.exit(main(sys.argv[1]))
