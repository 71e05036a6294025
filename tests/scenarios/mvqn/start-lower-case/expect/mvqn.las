 C:\text.tmp 
