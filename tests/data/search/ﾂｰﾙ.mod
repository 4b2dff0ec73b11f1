[version]
count=1
name0=2.0.0.0
date0=2026/11/01
[debug]
count0=1
text0-0=¶À¶Å‚ÌCsv
date0-0=2026/11/02
