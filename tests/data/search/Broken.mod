[version]
count=99999999
