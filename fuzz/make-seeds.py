#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets: cases taken from the sample data and the
package, and a few hand-made edge cases. Run from the repository root; the seeds are kept in
fuzz/corpus/<target>/ and this script only remakes them."""
import datetime
import json
import os
import plistlib
import math
import re
import shutil
import struct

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


def cbor(value):
    """CBOR as the client and the page program write it (nlohmann::json's to_cbor): the shortest
    head, a float in single precision when that holds it exactly."""
    def head(major, n):
        if n < 24:
            return bytes([major << 5 | n])
        for info, size in ((24, 1), (25, 2), (26, 4), (27, 8)):
            if n < 1 << (8 * size):
                return bytes([major << 5 | info]) + n.to_bytes(size, "big")
        raise ValueError(n)
    if value is None:
        return b"\xf6"
    if value is True:
        return b"\xf5"
    if value is False:
        return b"\xf4"
    if isinstance(value, int):
        return head(0, value) if value >= 0 else head(1, -1 - value)
    if isinstance(value, float):
        if math.isnan(value):
            return b"\xf9\x7e\x00"
        if math.isinf(value):
            return b"\xf9\x7c\x00" if value > 0 else b"\xf9\xfc\x00"
        try:
            single = struct.pack(">f", value)
            if struct.unpack(">f", single)[0] == value:
                return b"\xfa" + single
        except OverflowError:
            pass
        return b"\xfb" + struct.pack(">d", value)
    if isinstance(value, str):
        return head(3, len(value.encode("utf-8"))) + value.encode("utf-8")
    if isinstance(value, bytes):
        return head(2, len(value)) + value
    if isinstance(value, list):
        return head(4, len(value)) + b"".join(cbor(item) for item in value)
    if isinstance(value, dict):
        return head(5, len(value)) + b"".join(cbor(key) + cbor(item) for key, item in value.items())
    raise TypeError(value)


def message(value):
    """One message of the page channel: its length, four bytes little-endian, then its CBOR (or
    the bytes given)."""
    body = value if isinstance(value, bytes) else cbor(value)
    return len(body).to_bytes(4, "little") + body


# Replies of the page program, as it sent them for a page of sample text (PageProcess::request
# of load, evaluate and extent), each byte for byte what cbor() makes of it.
REAL_LOAD = json.loads("{\"page\":{\"title\":\"职位 Campus jobs\",\"frames\":[],\"scripts\":[{\"text\":\"document.title = '职位 ' + document.title; setTimeout(function(){}, 500); console.log('loaded');\",\"src\":\"\"}]},\"reply\":true,\"events\":[],\"title\":\"职位 Campus jobs\",\"scripted\":true,\"stopped\":false,\"busy\":{\"runs\":[],\"navigations\":[],\"unresponsive\":false},\"costs\":{\"layouts\":1,\"fonts\":3,\"tiles\":0,\"tileBytes\":0,\"paintedArea\":0.0,\"styleSheetBytes\":0,\"styleSheetRules\":0},\"snapshot\":{\"width\":375.0,\"height\":261.0,\"text\":\"Campus jobs\\nSoftware engineer at Example Co, Beijing.\\nApply here before June.\",\"links\":[{\"text\":\"Example Co\",\"url\":\"https://m.example.com/company/7\",\"boxes\":[[159.0,80.0,86.0,19.0]]},{\"text\":\"here\",\"url\":\"https://m.example.com/jobs/1?from=list\",\"boxes\":[[52.0,115.0,32.0,19.0]]}],\"placedText\":\"Campus jobs\\nSoftware engineer at Example Co, Beijing.\\nApply here before June.\\n\",\"pieces\":[[0,6,[8.0,22.0,126.0,37.0]],[6,11,[143.0,22.0,66.0,37.0]],[12,20,[8.0,80.0,64.0,19.0]],[20,29,[76.0,80.0,62.0,19.0]],[29,32,[142.0,80.0,13.0,19.0]],[32,40,[159.0,80.0,62.0,19.0]],[40,43,[225.0,80.0,20.0,19.0]],[43,44,[245.0,80.0,4.0,19.0]],[44,53,[253.0,80.0,52.0,19.0]],[54,59,[8.0,115.0,40.0,19.0]],[59,64,[52.0,115.0,32.0,19.0]],[64,71,[88.0,115.0,45.0,19.0]],[71,77,[137.0,115.0,39.0,19.0]]],\"pictureBoxes\":{\"https://m.example.com/jobs/banner.jpg\":[300.0,80.0],\"https://m.example.com/jobs/logo.png\":[120.0,0.0]},\"wantedPictures\":[\"https://m.example.com/jobs/banner.jpg\",\"https://m.example.com/jobs/logo.png\"],\"wantedStyleSheets\":[\"https://m.example.com/jobs/more.css\"],\"costs\":{\"layouts\":1,\"fonts\":3,\"tiles\":0,\"tileBytes\":0,\"paintedArea\":0.0,\"styleSheetBytes\":0,\"styleSheetRules\":0}}}")
REAL_EVALUATE = json.loads("{\"result\":\"职位 职位 Campus jobs\",\"reply\":true,\"events\":[],\"title\":\"职位 职位 Campus jobs\",\"scripted\":true,\"stopped\":false,\"busy\":{\"runs\":[[3036809330723,81384],[3036809698363,16792]],\"navigations\":[],\"unresponsive\":false},\"nextTimer\":0.5,\"costs\":{\"layouts\":1,\"fonts\":3,\"tiles\":0,\"tileBytes\":0,\"paintedArea\":0.0,\"styleSheetBytes\":0,\"styleSheetRules\":0}}")
REAL_EXTENT = json.loads("{\"extent\":{\"elements\":42,\"depth\":5,\"importedStyleSheets\":1,\"layoutWork\":{\"selectorSteps\":23,\"selectorsTried\":1526,\"selectorsMatched\":23,\"selectorsLeftOut\":0,\"selectorsStopped\":0,\"memoEntriesKept\":0,\"floatsKept\":0,\"floatsUnfloated\":0,\"tablesDemoted\":0,\"spansClamped\":0,\"gridsTooLarge\":0,\"gridCellsBuilt\":0,\"largestGrid\":0}},\"reply\":true,\"events\":[],\"title\":\"职位 职位 Campus jobs\",\"scripted\":true,\"stopped\":false,\"busy\":{\"runs\":[[3036809330723,81384],[3036809698363,16792]],\"navigations\":[],\"unresponsive\":false},\"nextTimer\":0.5,\"costs\":{\"layouts\":1,\"fonts\":3,\"tiles\":0,\"tileBytes\":0,\"paintedArea\":0.0,\"styleSheetBytes\":0,\"styleSheetRules\":0}}")
NINE_BYTES = b"\x9b\x80\x00\x00\x00\x00\x00\x00\x00"
COSTS = REAL_LOAD["costs"]
seeds("page_channel", {
    "real-load": message(REAL_LOAD),
    "real-session": b"".join(message(m) for m in [
        REAL_LOAD, {"event": "log", "line": "loaded"}, REAL_EVALUATE,
        {"event": "decoded", "url": "https://m.example.com/jobs/logo.png", "size": [120, 40]}, REAL_EXTENT]),
    "draw": message({"pixelWidth": 750, "pixelHeight": 522, "drawn": [
        {"font": "Helvetica", "size": 16, "characters": "Campus jobs职位"},
        {"font": "Helvetica-Bold", "size": 32.0, "characters": "Apply"}], "reply": True, "events": [],
        "title": "职位", "scripted": False, "stopped": False, "costs": COSTS}),
    "events": message({"reply": True, "events": [{"navigate": "https://m.example.com/next"}, {"alert": "已投递"}],
                       "title": "", "scripted": True, "stopped": True, "busy": {
                           "runs": [[2**62, 2**40], [-5, 7]], "navigations": [1.5, 1e300], "unresponsive": True},
                       "nextTimer": 0.25, "awaits": True, "result": None}),
    "decoded-no-size": message({"event": "decoded", "url": "https://m.example.com/jobs/banner.jpg"}),
    "data-as-text": message({"event": "log", "line": b"\xe8\x81\x8c\xff bytes"}),
    # Hostile: the array of 2^63 elements the library threw on, as a message and as the bytes
    # alone; a length past the bound; cut short; a key twice; floods and depth.
    "nine-bytes": message(NINE_BYTES),
    "nine-bytes-alone": NINE_BYTES,
    "length-past-bound": b"\xff\xff\xff\x7f" + cbor(None),
    "cut-short": message(REAL_EVALUATE)[:100],
    "key-twice": message(b"\xa2\x65reply\xf5\x65reply\xf4"),
    "in-parts": message(b"\xbf\x65reply\xf5\x68snapshot\xbf\x64text\x7f\x62ab\x61c\xff\x65links\x9f\xbf\x63url"
                        b"\x7f\x61h\xff\x65boxes\x9f\x84\xf9\x3c\x00\xf9\x7c\x00\xf9\x7e\x00\xf9\x80\x01\xff\xff\xff\xff\xff"),
    "flood": message(b"\x9f" + b"\xf6" * 4000 + b"\xff"),
    "deep": message(b"\x81" * 600 + b"\x01"),
    "text-past-its-bytes": message(b"\x7a\x00\x10\x00\x00abc"),
    # What the fuzzer found: counts past the range of size_t; a busy window whose runs add up
    # past the range of its total.
    "huge-counts": message({"reply": True, "costs": {"layouts": 4.6e24, "tiles": 1e300},
                            "snapshot": {"placedText": "a", "pieces": [[1e19, 1e300, [0, 0, 1, 1]]]}}),
    "busy-overflow": message({"reply": True, "busy": {"runs": [[0, 2**63 - 1], [0, 2**63 - 1], [-2**63, 2**64 - 1]],
                                                      "navigations": [float("inf"), float("nan"), 1e308]}}),
})
