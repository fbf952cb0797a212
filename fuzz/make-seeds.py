#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets: cases taken from the sample data and the
package, and a few hand-made edge cases. Run from the repository root; the seeds are kept in
fuzz/corpus/<target>/ and this script only remakes them."""
import datetime
import json
import os
import plistlib
import re
import shutil

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CORPUS = os.path.join(ROOT, "fuzz", "corpus")
DATA = os.path.join(ROOT, "tools", "sample-service", "data")


def seeds(target, cases):
    folder = os.path.join(CORPUS, target)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for name, content in cases.items():
        if isinstance(content, str):
            content = content.encode("utf-8")
        with open(os.path.join(folder, name), "wb") as out:
            out.write(content)


def sample(path):
    with open(os.path.join(DATA, path), encoding="utf-8") as source:
        return json.load(source)


def reply(code, desc, data):
    return json.dumps({"mobileRespHeader": {"respCode": code, "respDesc": desc},
                       "mobileRespBody": {"data": data}}, ensure_ascii=False)


def keyed(top, objects):
    return plistlib.dumps({"$version": 100000, "$archiver": "NSKeyedArchiver", "$top": top,
                           "$objects": objects}, fmt=plistlib.FMT_BINARY, sort_keys=False)


def nested_binary(levels, width=1):
    """A binary property list of `levels` arrays, each holding the next one `width` times, laid
    out by hand: no writer nests past the readers' bound or shares a container."""
    size = 2 if levels < 10000 else 4
    body, offsets = bytearray(b"bplist00"), []
    for level in range(levels):
        offsets.append(len(body))
        count = 0 if level + 1 == levels else width
        body.append(0xA0 | count)
        body += (level + 1).to_bytes(size, "big") * count
    table = len(body)
    for offset in offsets:
        body += offset.to_bytes(size, "big")
    body += bytes(6) + bytes([size, size]) + len(offsets).to_bytes(8, "big") + bytes(8) + table.to_bytes(8, "big")
    return bytes(body)


def nested_xml(levels):
    return ('<?xml version="1.0"?><plist version="1.0">' + "<array>" * levels + "</array>" * levels + "</plist>")


UID = plistlib.UID
EVERY_KIND = {"text": "职位 ✓ 😀", "count": 42, "negative": -7, "ratio": 1.5, "yes": True, "no": False,
              "bytes": b"\x00\x01\xff", "when": datetime.datetime(2015, 3, 10, 12, 0, 0),
              "list": [1, "two", [3]], "nested": {"a": {"b": "c"}}, "empty": {}}

seeds("property_list", {
    "package-small.plist": open(os.path.join(ROOT, "resources", "WorkNature.plist"), "rb").read(),
    "info.plist": open(os.path.join(ROOT, "resources", "Info.plist"), "rb").read(),
    "every-kind-binary": plistlib.dumps(EVERY_KIND, fmt=plistlib.FMT_BINARY, sort_keys=False),
    "every-kind-xml": plistlib.dumps(EVERY_KIND, fmt=plistlib.FMT_XML, sort_keys=False),
    "uid-binary": plistlib.dumps({"ref": UID(3)}, fmt=plistlib.FMT_BINARY),
    "big-integer": plistlib.dumps({"big": 2**64 - 1, "small": -2**63}, fmt=plistlib.FMT_BINARY),
    "empty-array-xml": plistlib.dumps([], fmt=plistlib.FMT_XML),
    "date-like-dict": plistlib.dumps({"$date": 1e12}, fmt=plistlib.FMT_XML),
    "date-like-dict-fraction": plistlib.dumps({"$date": 10000.2}, fmt=plistlib.FMT_XML),
    "date-before-2001": plistlib.dumps([datetime.datetime(2000, 12, 31, 14, 19, 35, 996048)], fmt=plistlib.FMT_BINARY),
    "nested-binary": nested_binary(1000),
    "nested-xml": nested_xml(1000),
    "shared-levels": nested_binary(24, 2),
})

seeds("keyed_archive", {
    "dictionary": keyed({"root": UID(1)}, ["$null",
        {"NS.keys": [UID(2), UID(3)], "NS.objects": [UID(4), UID(5)], "$class": UID(6)},
        "userId", "when", "1001", {"NS.time": 447768000.0, "$class": UID(7)},
        {"$classname": "NSDictionary", "$classes": ["NSDictionary", "NSObject"]},
        {"$classname": "NSDate", "$classes": ["NSDate", "NSObject"]}]),
    "array-of-kinds": keyed({"root": UID(1)}, ["$null",
        {"NS.objects": [UID(2), UID(3), UID(4), UID(5)], "$class": UID(6)},
        42, 1.5, True, b"\x01\x02",
        {"$classname": "NSMutableArray", "$classes": ["NSMutableArray", "NSArray", "NSObject"]}]),
    "object-fields": keyed({"root": UID(1)}, ["$null",
        {"NS.keys": [UID(2), UID(3), UID(4), UID(5)], "NS.objects": [UID(6), UID(7), UID(8), UID(9)],
         "$class": UID(10)},
        "name", "count", "ratio", "flag", "名字", 7, 0.25, True,
        {"$classname": "NSDictionary", "$classes": ["NSDictionary", "NSObject"]}]),
    "mutable-string": keyed({"root": UID(1)}, ["$null", {"NS.string": "text", "$class": UID(2)},
        {"$classname": "NSMutableString", "$classes": ["NSMutableString", "NSString", "NSObject"]}]),
    "null-root": keyed({"root": UID(0)}, ["$null"]),
    "self-loop": keyed({"root": UID(1)}, ["$null", {"NS.objects": [UID(1)], "$class": UID(2)},
        {"$classname": "NSArray", "$classes": ["NSArray", "NSObject"]}]),
    "huge-count": keyed({"root": UID(1)}, ["$null", {"NS.objects": [UID(2)] * 64, "$class": UID(3)},
        1e300, {"$classname": "NSArray", "$classes": ["NSArray", "NSObject"]}]),
    "nested-binary": nested_binary(1000),
})

seeds("user_defaults", {
    "session": plistlib.dumps({"UserData": {"userId": "1001", "userName": "学生"}, "userFirstLogV3.2.0": "1",
                               "DelayLogList": ["147|1|2015-03-10"], "traffic": b"\x00" * 4,
                               "count": 3, "on": True}, fmt=plistlib.FMT_BINARY, sort_keys=False),
    "session-xml": plistlib.dumps({"SchemaURLOpen": {"param": "jobdetail?param=77"}, "ratio": 0.5},
                                  fmt=plistlib.FMT_XML),
    "not-a-dictionary": plistlib.dumps(["a", "b"], fmt=plistlib.FMT_XML),
    "cut-short": plistlib.dumps({"key": "value"}, fmt=plistlib.FMT_BINARY)[:-9],
    "nested-binary": nested_binary(1000),
})

seeds("date_formatter", {
    "full": "yyyy-MM-dd HH:mm:ss\x002015-03-10 12:00:00",
    "day": "yyyy-MM-dd\x002016-02-29",
    "chinese": "yyyy年MM月dd日 HH:mm\x002015年03月10日 08:30",
    "names": "EEEE, MMMM d, yyyy h:mm a\x00Tuesday, March 10, 2015 9:05 PM",
    "short-year": "yy/M/d\x0015/3/9",
    "quoted": "'at' HH 'o''clock'\x00at 07 o'clock",
    "out-of-range": "MM-dd\x0013-32",
    "big-seconds": "yyyy\x00\x00\x00\x00\x00\x00\x00\xf0\x7f",
    "abutting": "yyyyMMddHHmmss\x0020150310120000",
})

seeds("utf16_text", {
    "ascii": b"\x05\x02hello world",
    "cjk": b"\x03\x01" + "职位推荐列表".encode(),
    "emoji-edge": b"\x03\x01" + "a😀b😀c".encode(),
    "invalid-bytes": b"\x02\x00\xff\xfe\xc3(\xe2\x82",
    "combining": b"\x02\x01" + "e\u0301e\u0301".encode(),
    "past-end": b"\xff\xff" + "short".encode(),
})

seeds("page_view_log", {
    "lines": "\n".join(json.dumps(e) for e in ["147|1|2015-03-10 12:00:00", "148|2|2015-03-10 12:00:01"]) + "\n",
    "whole-file": json.dumps({"logs": ["147|1", "149|3"]}),
    "cut-last-line": '"147|1"\n"148|',
    "not-a-log": "\x00\x01binary",
    "wrong-kinds": '1\n{"a":2}\n[3]\n"ok"\n',
})

seeds("reply_judge", {
    "success": reply(2000, "", sample("job/detail.json")),
    "list": reply(2000, "成功", sample("job/hotSearchKeyList.json")),
    "refused": reply(4001, "用户未登录", None),
    "code-as-text": '{"mobileRespHeader":{"respCode":"2000"},"mobileRespBody":{"data":{"status":"1"}}}',
    "no-code": '{"mobileRespHeader":{},"mobileRespBody":{}}',
    "not-json": "<html>502 Bad Gateway</html>",
    "huge-code": '{"mobileRespHeader":{"respCode":1e300,"respDesc":7},"mobileRespBody":{"data":{"count":-1e30}}}',
    "deep": "[" * 600 + "]" * 600,
})

records = {}
for path in ["job/detail.json", "job/search.json", "partTime/cancle.json", "ent/mySubList.json",
             "indexPage/GetList.json", "job/similarJob.json"]:
    records[path.replace("/", "-")] = json.dumps(sample(path), ensure_ascii=False)
records["setter-twins"] = '{"jobId":"1","JobId":2,"jobName":null,"":3,"entId":{"x":[1,2]}}'
records["not-object"] = '["a",1,null,true]'
seeds("reply_records", records)

seeds("outside_address", {
    "own": "https://m.fuzz.example/page?a=1\x00https://m.fuzz.example",
    "port": "http://m.fuzz.example:80/x\x00http://M.FUZZ.example",
    "user-info": "https://m.fuzz.example@evil.example/\x00https://m.fuzz.example",
    "ipv6": "http://[::1]:8080/path\x00http://[::1]:8080",
    "no-host": "https:///path\x00https://",
    "javascript": "javascript:alert(1)\x00https://m.fuzz.example",
    "blank": "https://m.fuzz.example/a b\x00https://m.fuzz.example",
})

seeds("link_router", {
    "nearby": "fujingongzuo|",
    "company": "qiyexiangqing|星河科技有限公司|41",
    "talks": "xuanjianghui|",
    "web": "https://m.fuzz.example/act|1|1|活动|1|0",
    "web-foreign": "http://other.example/x|0|1|标题|0|1",
    "posting": "zhiweixiangqing|77",
    "article": "wenzhangxiangqing|12|标题",
    "too-few": "xuanjianghuixiangqing",
    "many-bars": "||||||",
})

seeds("scheme_commands", {
    "jobdetail": "tovanapp://jobdetail?param=77",
    "careertalk": "tovanapp://careertalk?param=12",
    "video": "tovanapp://videospeech?param=https://m.fuzz.example/v",
    "article": "tovanapp://article?param=https://m.fuzz.example/a",
    "no-param": "tovanapp://jobdetail",
    "two-params": "tovanapp://microinterview?param=a?param=b",
    "qq": "tencent100000001://qzapp/mqzone/0?generalpastboard=1",
    "wechat": "wxfuzz://oauth?code=abc&state=1",
})

REPORTS = sample("tec/reportDetail.by-type.json")
exam_report = {"type-%s" % key: value["content"] for key, value in REPORTS.items()}
exam_report.update({
    "single-quoted": "<?xml version='1.0' encoding='GBK'?><report><charpter id='3'><i><f dataType='e' value='标题'/>"
                     "<f dataType='f'>正文 一\n二</f></i></charpter></report>",
    "other-root": "<result><charpter id=\"6\"><data dataType=\"e\" value=\"x\"/></charpter></result>",
    "entities": "<!DOCTYPE report [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
                "<report><charpter id=\"3\"><i><f dataType=\"f\">&b;&b;</f></i></charpter></report>",
    "dimensions": "<report><charpter><data dataType=\"a\"><dimension/><dimensionA title=\"艺术型\" value=\"70\"/>"
                  "text<!--c--></data></charpter></report>",
})
seeds("exam_report", exam_report)

ENVELOPE = json.dumps({"mobileReqHeader": {"appInfo": {"appKey": "k"}, "authInfo": {}},
                       "mobileReqBody": {"servReqInfo": {"method": "job/detail"},
                                         "parameter": {"jobId": "77"}}})
ENCIPHERED = json.dumps({"mobileReqBody": {"servReqInfo": {"method": "user/login"},
                                           "parameter": {"json": "sec-AAAAAAAAAAA="}}})
MULTIPART = ("--XyZ\r\nContent-Disposition: form-data; name=\"json\"\r\n\r\n" + ENVELOPE +
             "\r\n--XyZ\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.png\"\r\n"
             "Content-Type: image/png\r\n\r\n\x89PNG\r\n--XyZ--\r\n")
seeds("loopback_request", {
    "json": "application/json\x00" + ENVELOPE,
    "enciphered": "application/json\x00" + ENCIPHERED,
    "form": "application/x-www-form-urlencoded\x00a=1&json=" + ENVELOPE.replace("%", "%25").replace("&", "%26") + "&b=%E8%81%8C+x",
    "multipart": "multipart/form-data; boundary=\"XyZ\"\x00" + MULTIPART,
    "bad-escape": "application/x-www-form-urlencoded\x00a=%zz&%",
    "no-boundary-end": "multipart/form-data; boundary=XyZ\x00--XyZ\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nx",
})

WEB = os.path.join(ROOT, "tools", "sample-service", "web")


def web_file(path):
    with open(os.path.join(WEB, path), encoding="utf-8") as source:
        return source.read()


# The sample pages, each with the sheets it links (named s0.css, … as the target names them),
# and small forms of the pages that once crashed or held the client.
web_page = {}
for folder, _, files in sorted(os.walk(WEB)):
    for name in sorted(files):
        if not name.endswith(".html"):
            continue
        path = os.path.relpath(os.path.join(folder, name), WEB)
        page = web_file(path)
        sheets = []
        for css in sorted(f for f in files if f.endswith(".css")):
            linked = re.compile(r'href="[^"]*' + re.escape(css) + '"')
            if linked.search(page):
                page = linked.sub('href="/s%d.css"' % len(sheets), page)
                sheets.append(web_file(os.path.join(os.path.dirname(path), css)))
        web_page["sample-" + path.replace("/", "-")] = "\x00".join([page] + sheets)
web_page.update({
    "import-itself": '<link rel="stylesheet" href="/s0.css"><p>x</p>\x00@import url(s0.css); p{color:red}',
    "import-cycle": '<link rel="stylesheet" href="/s0.css"><p>x</p>\x00@import "s1.css";\x00@import "s0.css";',
    "style-imports-page": '<style>@import url("");</style><p>x</p>',
    "import-fan-out": '<link rel="stylesheet" href="/s0.css">x\x00' + "\x00".join(
        "".join("@import url(s%d.css);" % (level + 1) for _ in range(4)) for level in range(10)),
    "nested-divs": "<div>" * 400 + "deep",
    "nested-formatting": "<i>" * 300 + "<b a=1>" * 100 + "deep",
    "nested-tables": "<table><tr><td>" * 100 + "deep",
    "adoption": "<b><div></b>" * 400 + "x",
    "table": "<table>" + ("<tr>" + "<td>cell</td>" * 40 + "</tr>") * 50 + "</table>",
    "mixed-text": "<p>" + "应届生求职 resume <b>先把</b> 简历写好。<br>\n" * 200,
    "block-links": '<a href="/a" style="display:block;padding:20px;background:#eee">常用功能</a>'
                   '<a href="/b"><div style="padding:4px">块</div></a><img src="/p.png"><img src="/broken.png">',
    "scripts": '<title>t</title><script src="/x.js"></script><xmp><script>a()</script></xmp>'
               '<textarea><script>b()</script></textarea><iframe src="/f"></iframe><template><script>c()</script></template>',
    # The kinds that multiply layout work, each small enough to run on any tree; the dictionary
    # brings the values that make them hostile.
    "white-space": "<p>start</p>" + (" \t\n " * 50 + "<p>x</p>") * 4 + "<pre>  a\n\n  b</pre><!-- c --><!---->",
    "noscript": "<noscript><script>a()</script><iframe src=\"/f\"></iframe><link rel=stylesheet href=/s0.css></noscript>"
                "<head><noscript><style>p{color:red}</style></noscript>\x00p{color:blue}",
    "table-spans": "<table><tr><td colspan=3>x</td><td rowspan=0>y</td></tr><tr><td colspan=0>z</td></tr></table>"
                   "<div style=display:table><div style=display:table-row><div style=display:table-cell colspan=2>c"
                   "</div></div></div>",
    "css-tables": "<div style=display:table><div style=display:table-row><div style=display:table-cell>" * 4 + "deep",
    # Tables without their rows and cells, past the depth bound: litehtml adds the boxes they lack.
    "tables-below-depth-bound": "<div>" * 150 + "<div style=display:table><p>x</p>" * 8 + "deep",
    "selectors": "<style>x span span span{color:red} p ~ p ~ p{color:blue} p + p > b{color:green}</style>"
                 + "<span>" * 12 + "<p><b>x</b></p>" * 8,
    "structural": "<style>li:nth-child(2n+1){color:red} li:nth-last-child(3n+1){color:blue}"
                  " li:nth-of-type(odd){margin:1px}</style><ul>" + "<li>x</li>" * 30 + "</ul>",
    "floats": "".join('<div style="float:%s;width:%dpx;height:3px"></div>' % ("left" if n % 2 else "right", n)
                      for n in range(40)) + "<p>after</p>",
    "background": '<body style="background:url(/p.png);margin:400px 0"><div style="height:2000px;'
                  'background:url(/p.png) repeat"></div>',
    "font-sizes": "".join('<span style="font-size:%dpx">a</span>' % (4 + n) for n in range(40)),
    "pictures": '<img src="/p.png">' * 20 + '<img src="/broken.png" width=8192 height=8192>',
    "navigation": '<meta http-equiv="refresh" content="0;url=/b"><script>setTimeout(function(){location.reload()},0);'
                  "location.href='/a'</script>",
})
seeds("web_page", web_page)
