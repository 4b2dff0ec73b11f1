[version]
count=2
name0=1.0.0.0
date0=2026/12/01
name1=1.1.0.0
date1=2026/12/05
[debug]
count0=2
count1=1
text0-0=CSV o—Í%N%‚b‚r‚u‚Ì•¶š‰»‚¯‚ğC³
date0-0=2026/12/01
text0-1=ŠÖŒW‚Ì‚È‚¢˜b
date0-1=2026/12/02
text1-0=‚Ü‚Æ‚ß%N%	csv	‚àŠm”F
date1-0=2026/12/06
[application]
creator=R“c
