[version]
count=2
name0=1.0.0.0
date0=2005/01/31
name1=1.1.0.0 (%DATE%)
date1=2005/02/14
[debug]
count0=1
count1=2
text0-0=起動時に落ちる%N%再現手順：メニュー→表示
date0-0=2005/01/31
text1-0=ソフトの表示が遅い
date1-0=2005/02/14
text1-1=%COMPANY% の予定表で例外%N%
date1-1=2005/02/15
[application]
creator=山田 太郎
info=日誌 %APPNAME%
comment=コメント
other1=その他の一
