#!/usr/bin/env python3
"""The yardstick of the batch build: what a seller might script by hand.

    batch_build.py TEMPLATE.html ITEMS.csv OUT_DIR

Reads the template and a CSV table with a header row of the listing's field names (picture links
one per line of the PictureLinks cell), and for every row writes OUT_DIR/row-N.html: the template
with the nine tokens replaced in their order by str.replace, each %picture% by the next link.
"""
import csv
import os
import sys


def body_tag(row):
    colours = '" bgcolor="%s" text="%s" link="%s">' % (
        row["BgColorCode"], row["TextColorCode"], row["LinkColorCode"])
    if row["UseBackgroundImage"].strip().lower() in ("1", "true", "yes", "x"):
        return '<body background="' + row["BackgroundImage"] + colours
    return "<body" + colours[1:]


def image_tag(row):
    if row["ShowImage"].strip().lower() in ("1", "true", "yes", "x"):
        return '<img border="0" src="' + row["ImageUrl"] + '">'
    return ""


def main():
    template_file, table_file, out_dir = sys.argv[1:4]
    with open(template_file, encoding="utf-8", newline="") as source:
        template = source.read()
    os.makedirs(out_dir, exist_ok=True)
    with open(table_file, encoding="utf-8-sig", newline="") as table:
        for number, row in enumerate(csv.DictReader(table), start=1):
            page = template.replace("%name%", row["ItemName"])
            page = page.replace("%description%", row["Description"].replace("\r\n", "\n")
                                .replace("\n", "\r\n"))
            page = page.replace("%shipping%", row["Shipping"])
            page = page.replace("%condition%", row["Condition"])
            page = page.replace("%email%", row["EMailAddress"])
            for link in row["PictureLinks"].splitlines():
                if link:
                    page = page.replace("%picture%", link, 1)
            page = page.replace("%picture%", "")
            page = page.replace("%auction%", row["AuctionsUrl"])
            page = page.replace("%body%", body_tag(row))
            page = page.replace("%image%", image_tag(row))
            with open(os.path.join(out_dir, "row-%d.html" % number), "w", encoding="utf-8",
                      newline="") as out:
                out.write(page)


if __name__ == "__main__":
    main()
