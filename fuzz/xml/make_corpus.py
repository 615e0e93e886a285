#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_xml: small valid and broken schedule documents."""
import pathlib

here = pathlib.Path(__file__).resolve().parent / "corpus"
here.mkdir(exist_ok=True)

body = ('<schedule generator="Quillow">'
        '<lecture course="Linear Algebra" location="R 1" annotation="" weekday="1" start="36000" end="41400"'
        ' color-index="2" color="#A0A0FF">Bring &amp; <![CDATA[x]]>notes</lecture>'
        '<course name="Linear Algebra" code="MA1" url="http://u/?a=1&amp;b=2" abbreviation="LA"'
        ' startDate="2003,9,1,8,15,0" endDate="2004,2,1,0,0,0"></course>'
        '<task course="Linear Algebra" type="Exam" subject="Final &lt;1&gt;" completed="true"'
        ' dueDate="2004,1,20,9,0,0">\u00fc\u20ac\U0001D11E</task></schedule>')
decl16 = '<?xml version="1.0" encoding="UTF-16"?>'
decl8 = '<?xml version="1.0" encoding="UTF-8"?>'

seeds = {
    "utf16le-bom.xml": b"\xff\xfe" + (decl16 + body).encode("utf-16-le"),
    "utf16le-bare.xml": body.encode("utf-16-le"),
    "utf16be-bom.xml": b"\xfe\xff" + (decl16 + body).encode("utf-16-be"),
    "utf16be-declared.xml": (decl16 + body).encode("utf-16-be"),
    "utf16be-space.xml": ("\n " + body).encode("utf-16-be"),
    "utf8-declared.xml": (decl8 + body).encode(),
    "utf8-bare.xml": body.encode(),
    "utf8-bom.xml": b"\xef\xbb\xbf" + body.encode(),
    "truncated.xml": (decl8 + body).encode()[:150],
    "truncated-utf16.xml": b"\xff\xfe" + (decl16 + body).encode("utf-16-le")[:301],
    "numbers.xml": ('<schedule><lecture weekday="-1" color-index="99999999999" start="-86401"'
                    ' end=" +12x"/><task completed="TRUE" dueDate="-5,13,32,25,61,61,7"/>'
                    '<course startDate=",,,," endDate="99999999999"/></schedule>').encode(),
    "other-writer.xml": ('<?xml version="1.0" encoding="ISO-8859-1"?><!-- c --><schedule x="1">'
                         '<Course name="skip"/><item/><course endDate="2004" name="n"><b>t</b>tail</course>'
                         '<?pi data?></schedule>').encode("latin-1"),
    "wrong-root.xml": b"<Schedule><course name='a'/></Schedule>",
    "deep.xml": b"<schedule>" + b"<a>" * 5000 + b"</a>" * 5000 + b"<task/></schedule>",
    "deep-unclosed.xml": b"<schedule>" + b"<course>" * 20000,
    "entity-bomb.xml": (b'<?xml version="1.0"?><!DOCTYPE lolz [<!ENTITY lol "lol">'
                        + b"".join(b'<!ENTITY lol%d "%s">' % (i, b"&lol%d;" % (i - 1) * 10 if i > 1 else b"&lol;" * 10)
                                   for i in range(1, 10))
                        + b']><schedule><course name="&lol9;">&lol9;</course></schedule>'),
    "external-entity.xml": (b'<?xml version="1.0"?><!DOCTYPE schedule [<!ENTITY xxe SYSTEM "file:///etc/passwd">'
                            b'<!ENTITY % p SYSTEM "http://127.0.0.1/x.dtd">%p;]>'
                            b'<schedule><task subject="&xxe;">&xxe;</task></schedule>'),
    "empty.xml": b"",
    # Not well-formed, though a lenient parser takes them: each must be refused.
    "nwf-two-roots.xml": (body + body).encode(),
    "nwf-text-after-root.xml": (body + "tail").encode(),
    "nwf-bare-ampersand.xml": body.replace("Bring &amp;", "Bring &").encode(),
    "nwf-undefined-entity.xml": body.replace("&amp;", "&foo;").encode(),
    "nwf-duplicate-attribute.xml": body.replace('code="MA1"', 'code="MA1" code="MA2"').encode(),
    "nwf-lt-in-attribute.xml": body.replace('location="R 1"', 'location="R<1"').encode(),
    "nwf-cdata-end-in-text.xml": body.replace("notes</lecture>", "notes]]></lecture>").encode(),
    "nwf-char-ref-0.xml": body.replace("&amp;", "&#0;").encode(),
    "nwf-char-ref-1.xml": body.replace("&amp;", "&#1;").encode(),
    "nwf-declaration-not-first.xml": (" " + decl8 + body).encode(),
    "nwf-utf16-declared-in-utf8.xml": (decl16 + body).encode(),
    "nwf-lone-surrogate-utf16.xml": b"\xff\xfe" + body.encode("utf-16-le").replace("R 1".encode("utf-16-le"), b"\x00\xd8\x20\x00\x31\x00"),
    "garbage.xml": bytes(range(256)),
    # Start tags where the root's content is cut for checking in pieces.
    "markup-between-children.xml": body.replace(
        "</lecture>", '</lecture><!--\n<lecture/>--><![CDATA[<task>]]><?p <course>?>]]<x><task/></x>'
    ).replace("</schedule>", "</schedule><!-- </schedule> -->").encode(),
    "nwf-unclosed-child-between.xml": body.replace("</lecture>", "</lecture><x><task/>").encode(),
}
for name, data in seeds.items():
    (here / name).write_bytes(data)
