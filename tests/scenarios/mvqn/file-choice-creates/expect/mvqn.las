 C:\fresh.txt 
