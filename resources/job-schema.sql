CREATE TABLE networkflow(recordTime text, netType text, upBytes text, downBytes text, carrier text, moduleCode text, ip text, sortTime text);
