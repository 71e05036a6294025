 C:\SUB\pick.txt 
